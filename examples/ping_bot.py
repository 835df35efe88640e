#!/usr/bin/env python3
"""A tiny chat bot: answers "!ping" in the channel with "pong".

Usage: ping_bot.py [HOST [PORT]]   (default 127.0.0.1 6112)
"""
import socket
import sys
import time

host = sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1"
port = int(sys.argv[2]) if len(sys.argv) > 2 else 6112

# The server may still be starting: try for ten seconds.
for attempt in range(100):
    try:
        sock = socket.create_connection((host, port))
        break
    except ConnectionRefusedError:
        time.sleep(0.1)
else:
    sys.exit(f"ping_bot: nothing listens on {host}:{port}")

received = b""


def wait_for(prompt):
    """Reads until the server has sent `prompt`; keeps what follows it."""
    global received
    while prompt not in received:
        data = sock.recv(4096)
        if not data:
            sys.exit(0)
        received += data
    received = received.split(prompt, 1)[1]


sock.sendall(b"\x03\x04")  # the selector byte, then echo off
wait_for(b"Username:")
sock.sendall(b"pingbot\r\n")
wait_for(b"Password:")
sock.sendall(b"any-password\r\n")

# Protocol lines end with CR LF; a talk line looks like 1005 TALK Alice 0000 "!ping".
while True:
    data = sock.recv(4096)
    if not data:
        break  # the server has ended
    received += data
    *lines, received = received.split(b"\r\n")
    for line in lines:
        if line.startswith(b"1005 TALK ") and line.endswith(b'"!ping"'):
            sock.sendall(b"pong\r\n")
