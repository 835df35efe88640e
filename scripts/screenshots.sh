#!/bin/bash
# Takes the guide's pictures of the window: on a virtual X display with a
# window manager, the server with a logged-in bot, users and a running script,
# once at its opening size and once enlarged, after the operator has entered
# an event that lacks a field. Writes docs/window.png and
# docs/window-enlarged.png. Builds robotenv first when build/robotenv is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh xvfb xauth imagemagick xdotool openbox
[ -x build/robotenv ] || scripts/build.sh

work=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# A display and a port nobody uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
port=$((20000 + RANDOM % 20000))
export DISPLAY=:$display
unset QT_QPA_PLATFORM

Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# The login script: users come and talk, then it waits, so that it still runs
# when the pictures are taken. Beside it a scenario checks the bot: one check
# passes, one fails, and one still waits when the pictures are taken.
cat >"$work/scene.txt" <<'EOF'
/j Alice 0 CHAT
/j winbot2 10 W2BN
/j Operator_Bot_99 2 STAR2XP
/t Alice 0 hello, mybot
/w winbot2 10 are you a bot too?
/em Operator_Bot_99 2 checks the logs
/s 600000
EOF
cat >"$work/checks.txt" <<'EOF'
/awaitlogin 30000
/s 1500
/t Alice 0 !ping
/awaitline 5000 pong
/await 1000 thanks
/refute 600000 spam
EOF

(cd "$work" && exec "$OLDPWD/build/robotenv" --port "$port" --scenario checks.txt \
    -script scene.txt) \
    >"$work/server.log" 2>&1 &
pids+=($!)
window=$(xdotool search --sync --name "Robot testing environment" | head -n 1)

# The bot logs in and says a few lines; its end stays open while the
# pictures are taken, and what it receives is read away.
exec 3<>"/dev/tcp/127.0.0.1/$port"
cat <&3 >/dev/null &
pids+=($!)
printf '\003\004' >&3
sleep 0.5
printf 'mybot\r\n' >&3
sleep 0.3
printf 'secret\r\n' >&3
sleep 0.5
for line in 'hi everyone' '/whois Alice' 'hello Alice'; do
    printf '%s\r\n' "$line" >&3
    sleep 0.3
done
sleep 0.6
printf 'pong\r\n' >&3
sleep 2

import -frame -window "$window" docs/window.png

# The operator chooses Talk with the keys (a click on the background below the
# command list hands it the keyboard) and enters a text that lacks the message:
# the status bar says what Talk needs.
xdotool mousemove --window "$window" 420 200 click 1
sleep 0.3
xdotool type --delay 100 "ta"
xdotool key Return
sleep 0.3
xdotool type --delay 50 "Bob 10"
xdotool key Return
sleep 0.3
xdotool windowsize "$window" 1200 700
sleep 1
import -frame -window "$window" docs/window-enlarged.png
exec 3>&-
echo "Wrote docs/window.png and docs/window-enlarged.png"
