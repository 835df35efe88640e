#!/bin/sh
# Installs the Debian packages that building and testing robotenv need, when
# they are missing. Runs as root, or through sudo.
set -eu
packages="cmake make g++ qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev pkg-config groff-base desktop-file-utils $*"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
echo "Installing:$missing" >&2
$as_root apt-get update -q >&2
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing >&2
