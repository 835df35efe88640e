#!/bin/sh
# Builds the Debian package and tries it on a clean Debian 12 system, a
# debootstrap chroot: installs it with apt (which fetches its dependencies from
# the Debian mirror), runs `robotenv --version`, a headless session with a bot
# and an example script, and the window on Qt's offscreen platform, checks the
# installed files, and removes the package again. Needs root (or sudo) and
# network access to the mirror.
#
# The clean system is made once with debootstrap and kept in
# build/debian-12-base; each run works on a copy of it. ROBOTENV_DEBIAN_BASE
# names another prepared base system to copy instead (it is not changed).
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    exec sudo ROBOTENV_DEBIAN_BASE="${ROBOTENV_DEBIAN_BASE:-}" "$0" "$@"
fi
scripts/deps.sh dpkg-dev file debootstrap
scripts/build.sh >/dev/null
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/robotenv_*.deb)
echo "package-test: $deb" >&2

base=${ROBOTENV_DEBIAN_BASE:-build/debian-12-base}
if [ ! -x "$base/bin/bash" ]; then
    mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources \
        2>/dev/null | head -1)
    echo "package-test: making a clean Debian 12 in $base" >&2
    rm -rf "$base"
    debootstrap --variant=minbase bookworm "$base" "${mirror:-http://deb.debian.org/debian}" \
        >build/debootstrap.log 2>&1 || { tail -5 build/debootstrap.log >&2; exit 1; }
fi
root=$(pwd)/build/package-test-root
rm -rf "$root"
cp -a "$base" "$root"
trap 'rm -rf "$root"' EXIT
cp "$deb" "$root/tmp/robotenv.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# As an installed system has it: the server looks up its own host's address.
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$root/etc/hosts"

cat >"$root/tmp/try.sh" <<'EOF'
set -eu
fail() { echo "package-test: FAIL: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
apt-get install -y -q /tmp/robotenv.deb >/tmp/apt.log 2>&1 || { tail -20 /tmp/apt.log; exit 1; }

[ "$(robotenv --version)" = "Robot testing environment (v0.91)" ] || fail "robotenv --version"
zcat /usr/share/man/man1/robotenv.1.gz | grep -q '^\.TH ROBOTENV 1' || fail "the man page"
for f in /usr/share/applications/robotenv.desktop /usr/share/icons/hicolor/32x32/apps/robotenv.png \
         /usr/share/icons/hicolor/128x128/apps/robotenv.png /usr/share/doc/robotenv/GUIDE.md \
         /usr/share/doc/robotenv/window.png; do
    [ -s "$f" ] || fail "$f is missing"
done

# Waits up to five seconds for a line beginning with $2 in file $1.
await() {
    for _ in $(seq 50); do grep -q "^$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
    fail "no line '$2' in $1: $(cat "$1")"
}

# The chroot shares the host's network: ports that the host is unlikely to use.
port=$((20000 + $$ % 20000))

# A headless server with an example scene, an operator event and a bot.
cd /usr/share/doc/robotenv/examples
mkfifo /tmp/operator
robotenv --headless --port $port -script scenario.txt </tmp/operator >/tmp/log 2>/tmp/err &
server=$!
exec 4>/tmp/operator
await /tmp/log "Local address is "
exec 3<>/dev/tcp/127.0.0.1/$port
cat <&3 >/tmp/bot &
printf '\003\004' >&3
sleep 0.3
printf 'debbot\r\nsecret\r\n' >&3
await /tmp/log "debbot joined channel: Public Chat 1"
echo "Join Zed 0 CHAT" >&4
await /tmp/log "scenario/act3.txt: information: The end."
kill -TERM "$server"
wait "$server" || fail "the headless server ended with status $?"
exec 3>&- 4>&-
grep -q '1002 JOIN Zed 0000 \[CHAT\]' /tmp/bot || fail "the operator's join: $(cat /tmp/bot)"
grep -q '1018 INFO "The end. ' /tmp/bot || fail "the scene: $(cat /tmp/bot)"
[ ! -s /tmp/err ] || fail "standard error: $(cat /tmp/err)"

# The window, on the offscreen platform: it starts and greets a bot.
QT_QPA_PLATFORM=offscreen robotenv --port $((port + 1)) >/tmp/window 2>&1 &
server=$!
for _ in $(seq 50); do
    { exec 3<>/dev/tcp/127.0.0.1/$((port + 1)); } 2>/dev/null && break
    sleep 0.1
done
greeting=$(timeout 5 head -c 16 <&3) || true
# The window is ended by the signal itself; only headless turns it into an ordinary end.
kill -TERM "$server"
wait "$server" || true
[ "$greeting" = "Connection from " ] || fail "the window's greeting: '$greeting' $(cat /tmp/window)"

cd /
apt-get purge -y -q robotenv >/dev/null 2>&1
! command -v robotenv >/dev/null || fail "robotenv is still installed"
[ ! -e /usr/share/man/man1/robotenv.1.gz ] || fail "the man page is still installed"
echo "package-test: installed, ran and removed on Debian $(cat /etc/debian_version)"
EOF

# The mounts below live in a mount namespace of their own and must not reach
# the rest of the system. Inside a chroot (CI on a fresh system) the root is no
# mount point and cannot be made private; there the mounts are kept in only
# when nothing in this namespace propagates to another.
propagation=private
if ! unshare --mount --propagation private true 2>/dev/null; then
    if grep -q ' shared:' /proc/self/mountinfo; then
        echo "package-test: cannot keep the chroot's mounts private here" >&2
        exit 1
    fi
    propagation=unchanged
fi
export ROOT="$root"
unshare --mount --propagation "$propagation" sh -c '
    mount -t proc proc "$ROOT/proc" &&
    mount -t tmpfs -o mode=755 tmpfs "$ROOT/dev" &&
    for d in null zero full random urandom tty; do
        touch "$ROOT/dev/$d" && mount --bind "/dev/$d" "$ROOT/dev/$d"
    done &&
    mkdir -p "$ROOT/dev/pts" "$ROOT/dev/shm" && mount -t tmpfs tmpfs "$ROOT/dev/shm" &&
    exec chroot "$ROOT" /bin/bash /tmp/try.sh'
