#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/: a few meaningful inputs per target,
encoded the way FuzzedDataProvider reads them (numbers from the end, texts from
the front)."""
import os
import sys


class Input:
    def __init__(self):
        self.front = bytearray()
        self.back = []  # bytes in the order they are taken from the end

    def number(self, value, lo, hi):
        span = hi - lo
        count = 0
        while span >> (8 * count) > 0 and count < 8:
            count += 1
        raw = value - lo
        self.back.extend(reversed([(raw >> (8 * i)) & 0xFF for i in range(count)]))

    def flag(self, value):
        self.back.append(1 if value else 0)

    def u32(self, value):
        self.back.extend(reversed([(value >> (8 * i)) & 0xFF for i in range(4)]))

    def raw(self, data):
        self.front += data

    def text(self, data):
        """ConsumeRandomLengthString: backslashes doubled, ended by a backslash pair."""
        self.front += data.replace(b"\\", b"\\\\") + b"\\E"

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def bot_stream(actions):
    i = Input()
    connected = False
    for action in actions:
        if not connected:
            i.flag(True)  # loopback
            connected = True
        kind = action[0]
        if kind == "chunk":
            i.number(5, 0, 11)
            i.number(len(action[1]), 1, 1200)
            i.raw(action[1])
        elif kind == "wire":
            # ("wire", fault, numbers, for the run): a fault of the wire.
            _, fault, numbers, run = action
            i.number(11, 0, 11)
            i.number(fault, 0, 4)
            ranges = {0: [(1, 8), (numbers[0] if numbers else 1, 32)], 1: [(0, 100)],
                      2: [(0, 300), (0, numbers[0] if numbers else 0)], 3: [(0, 500)], 4: []}[fault]
            for value, (lo, hi) in zip(numbers, ranges):
                i.number(value, lo, hi)
            i.flag(run)
        else:
            i.number({"close": 0, "error": 1, "notify": 2, "second": 3, "toggle": 4}[kind], 0, 11)
            if kind == "toggle":
                i.number(action[1], 0, 4)
            if kind in ("close", "error", "notify"):
                connected = False
    return i.bytes()


LOGIN = [("chunk", b"\x03\x04"), ("chunk", b"Tester\r\n"), ("chunk", b"secret\r\n")]

BOT_STREAM = {
    "login": LOGIN,
    "login_one_chunk": [("chunk", b"\x03"), ("chunk", b"name\r\npass\r\n/whoami\r\n")],
    "commands": LOGIN + [("chunk", b"/whois Bob\r\n/me waves\r\n/w Bob hi\r\n/w Bob\r\nhello %s\r\n"),
                         ("chunk", b"/join Lobby\r\n/rejoin\r\n/kick Bob go\r\n/ban Bob\r\n/unban Bob x\r\n"),
                         ("chunk", b"/users\r\n/time\r\n/who\r\n/away \r\n/dnd \r\n/stats x\r\n"),
                         ("chunk", b"/designate Bob\r\n/ignore Bob\r\n/unsquelch Bob\r\n")],
    "editing": [("chunk", b"\x08\x03"), ("chunk", b"ab"), ("chunk", b"\x08c\r\n"),
                ("chunk", b"junk\x15pw\r\n"), ("chunk", b"o\x08ne\r\n\x15two\r\nab\n\x08c\n"),
                ("chunk", b"\x04\x04a\rb\r\r\n")],
    "long_lines": LOGIN + [("chunk", b"x" * 510 + b"\r\n"), ("chunk", b"y" * 511),
                           ("chunk", b"\n"), ("chunk", b"z" * 513)],
    "full_buffer": LOGIN + [("chunk", b"q" * 512), ("chunk", b"more")],
    "ends": LOGIN + [("close",), ("chunk", b"\x03"), ("error",), ("chunk", b"\x03a\r\n"),
                     ("notify",), ("chunk", b"\x04"), ("chunk", b"\x03"), ("second",),
                     ("chunk", b"\x00\x03")],
    "toggles": [("toggle", 0), ("toggle", 2), ("toggle", 1)] + LOGIN +
               [("chunk", b"/w Bob hi\r\n"), ("toggle", 3), ("toggle", 4), ("close",)] + LOGIN,
    "high_bytes": LOGIN + [("chunk", bytes(range(1, 256)) + b"\r\n"), ("chunk", b"/me \xff\xfe%n\r\n")],
    # Past finding: with the echo on, a zero byte inside the password let its
    # echo into the transcript in clear.
    "finding_zero_byte_in_the_password": [("chunk", b"\x03"), ("chunk", b"Tester\r\n"),
                                          ("chunk", b"se\x00cret\n"), ("chunk", b"/whoami\r\n")],
    # The wire's faults: for the connection, and for the next ones from the run.
    "wire_split_join": [("chunk", b"\x03"), ("wire", 0, [1, 3], False), ("chunk", b"name\r\n"),
                        ("wire", 1, [20], False), ("chunk", b"pass\r\n/whoami\r\n/users\r\n"),
                        ("wire", 4, [], False), ("chunk", b"/time\r\n")],
    "wire_lag_stall_run": [("wire", 2, [200, 50], True), ("wire", 3, [300], False)] + LOGIN +
                          [("chunk", b"/stats x\r\n"), ("wire", 0, [2, 5], True), ("close",)] + LOGIN +
                          [("chunk", b"/whois Bob\r\n")],
}


def console(events):
    i = Input()
    for row, typed in events:
        if row == "line":
            i.number(0, 0, 3)
            i.text(typed)
            continue
        i.number(1, 0, 3)
        i.number(row, 0, 16)
        if row == 16:
            i.u32(0x7F)
        i.text(typed)
    return i.bytes()


# Rows of the operator command table, in table order.
BAN, STATE, CHANNEL, EMOTE, ERROR, INFO, JOIN, KICK, LEAVE, RAW, TIME, UNBAN, COUNT, TALK, WHISPER = range(15)

CONSOLE = {
    "join_talk_leave": [(JOIN, b"Bob 10 CHAT"), (TALK, b"Bob 10 hello there"), (LEAVE, b"bob")],
    "kick_ban": [(JOIN, b"Bob 1 W2BN"), (KICK, b"Bob op"), (KICK, b"Bob op reason here"),
                 (BAN, b"x op "), (UNBAN, b"x op")],
    "text_events": [(INFO, b""), (ERROR, b"100% sure %s"), (RAW, b"1018 INFO \"x\""), (RAW, b"note"),
                    (COUNT, b"ignored"), (TIME, b"")],
    "channel_state": [(CHANNEL, b"Lobby with spaces"), (STATE, b"Bob 20"), (EMOTE, b"Bob  waves"),
                      (WHISPER, b"Bob zz hi"), (15, b"Bob 0 x"), (16, b"odd")],
    "join_edges": [(JOIN, b"Bob 1"), (JOIN, b"Bob 1 "), (JOIN, b"Bob  x"),
                   (JOIN, b"LongerThanFifteenChars ffffffff IconTooLong"), (LEAVE, b"Nobody")],
    # Past findings: a pasted line break in the operator's text.
    "finding_pasted_line_break": [(INFO, b"first\nsecond"), (ERROR, b"one\rtwo"), (TALK, b"Bob 0 a\r\nb")],
    "lines": [("line", b"Join Bob 1 CHAT"), ("line", b"talk Bob 0 hi there"), ("line", b"Multi-channel off"),
              ("line", b"User count"), ("line", b"Nonsense"), ("line", b"Leave Bob")],
}


def script_line(line, fail=False):
    return line + bytes([1 if fail else 0])


SCRIPT_LINE = {
    "user": b"/us Bob 10 CHAT", "join": b"/j Alice 0 W2BN", "leave": b"/l Bob",
    "talk": b"/t Bob 10 hello", "whisper": b"/w Bob 10 psst", "emote": b"/em Bob 10 waves",
    "ban": b"/b Bob op reason", "kick": b"/k Test op", "state": b"/chang alice 20",
    "channel": b"/chann Lobby", "info": b"/i 100% %s", "error": b"/er oops", "run": b"/r 0 next.scr",
    "exec": b"/ex 2 next.scr", "sleep": b"/s 500", "unban": b"/un x", "raw": b"1005 TALK x 0010 \"y\"",
    "comment": b"# note", "malformed": b"/s500", "unknown": b"/zzz 1",
    "op_kick": b"/op Kick Bob op spamming", "op_channel": b"/op channel The Void",
    "op_raw": b"/op Raw 2000 NULL", "op_count": b"/op User count", "op_box": b"/op Multi-channel off",
    "op_dropped": b"/op Talk Bob 0", "op_unknown": b"/op Shout x",
    "await_line": b"/awaitline 100 pong", "await_pattern": b"/awaitre 100 ^p(o+)ng$",
    "backtracking_pattern": b"/awaitre 0 (a*)*b", "bad_pattern": b"/awaitre 0 (x",
    "refute": b"/refute 100 spam", "await_login": b"/awaitlogin 100",
    "await_close": b"/awaitclose 100", "drop": b"/drop", "refute_is_no_run": b"/refute 0 next.scr",
    # Past findings: an operator event reads only the first line of its text.
    "finding_op_raw_reads_its_first_line": b"/op Raw 1\rx",
    "finding_op_channel_reads_its_first_line": b"/op Channel \ns",
    "net_split": b"/net split 1 3", "net_lag": b"/NET lag  200 50", "net_reset": b"/net reset",
    "net_bad": b"/net split 3 1", "net_unknown": b"/net slice 1",
    "flood": b"/flood 500 0 1000 drop", "flood_off": b"/Flood OFF", "flood_bad": b"/flood 500 x 1000",
}


def script_text(text, bot=b"TestBot", channel=b"Lobby", users=3, fail=False):
    i = Input()
    i.text(bot)
    i.text(channel)
    i.number(users, -100000, 100000)
    i.flag(fail)
    i.raw(text)
    return i.bytes()


SCRIPT_TEXT = {
    "variables": script_text(b"/i Hello $botname, $Users users are in $channel\r\n/i $botnames\n"
                             b"/i $nobody\n# note $users\n/t Bob 10 last line"),
    "escapes": script_text(b"/i a\\$users \\\\ b\\\r\n/i c\\\nd\n\\"),
    "long_line": script_text(b"/i " + b"x" * 300 + b"\n$channel" * 40 + b"\n"),
    # A pattern keeps the backslashes that are no escape of the script's own.
    "pattern_escapes": script_text(b"/AwaitRE 500 ^rolled \\d \\(\\.\\) a\\$ \\\\w\\ x\n"
                                   b"/await 500 \\d\n/awaitre\\d 1 x\n/awaitre 1 " + b"y" * 244 + b"\\d\n"),
    # Past findings: a bot whose name reads like a user list line loses its
    # line when a user of the name's first word leaves; the user count at the
    # end of its range.
    "finding_bot_named_like_a_list_line": script_text(b"/j Alice 0 CHAT\n/l x\n/i $users\n", bot=b"x [y"),
    "finding_count_at_its_bound": script_text(b"/l Bob\n/j Bob 0 CHAT\n/l Bob\n/l Bob\n/i $users\n", users=-100000),
    # Past finding: after a drop no bot is there to send a raw line to.
    "finding_raw_line_after_drop": script_text(b"/drop\n2000 NULL\n/drop\n/j Bob 0 CHAT\n"
                                               b"/chann Lobby\n/await 0 x\n/awaitclose 0\n"),
    "users": script_text(b"/us Bob 10 CHAT\n/j Al 1 W2BN\n/t Bob 0 hi\n/l Bob\n/chann $botname\n"
                         b"/i $users in $channel\n/r 0 other.scr\n/ex 0 next.scr\n/i never\n"),
}


OPTIONS = {
    "none": b"",
    "classic": b"-debug\0-script\0login.txt",
    "quoted": b"-script\0my login.txt\0-debug",
    "own": b"--headless\0--port\07000\0--anti-idle=5\0-script\0a.scr",
    "bad": b"--port\0x\0--anti-idle",
    "help": b"-debug\0--help\0--version",
    # Past findings: the values of the newest options are not words of the command line.
    "finding_scenario_named_like_help": b"--scenario\0-h",
    "finding_recording_named_like_version": b"--record\0-version",
    "net": b"--net\0split 1 3\0--seed=7\0--net=lag 200 50\0-script\0a.scr",
    "net_bad": b"--net\0reset\0--seed\0-1",
    "flood": b"--flood=2000 0 10000\0--flood\0off\0--flood\0500 0 1000 drop",
}


def write(target, seeds):
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    write("bot_stream", {k: bot_stream(v) for k, v in BOT_STREAM.items()})
    write("console", {k: console(v) for k, v in CONSOLE.items()})
    write("script_line", {k: script_line(v) for k, v in SCRIPT_LINE.items()})
    write("script_text", SCRIPT_TEXT)
    write("options", OPTIONS)
    return 0


if __name__ == "__main__":
    sys.exit(main())
