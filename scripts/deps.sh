#!/bin/sh
# Installs the Debian packages that building and testing robotenv need, when
# they are missing. Runs as root, or through sudo.
set -eu
packages="cmake make g++ ccache qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev libre2-dev nlohmann-json3-dev libtinyxml2-dev pkg-config groff-base desktop-file-utils libclang-rt-14-dev libxml2-utils python3-junitparser $*"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
if [ -n "$missing" ]; then
    echo "Installing:$missing" >&2
    $as_root apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing >&2
fi

# The server shows the address its host name resolves to and will not start
# without one. A Debian installer lists the host name in /etc/hosts; minimal
# systems (containers, chroots) may not, so do what the installer does.
host=$(hostname)
if ! getent hosts "$host" >/dev/null 2>&1; then
    echo "Adding $host to /etc/hosts so that the host name resolves" >&2
    echo "127.0.1.1	$host" | $as_root tee -a /etc/hosts >/dev/null
fi
