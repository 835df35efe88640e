#!/usr/bin/env python3
"""A tiny chat bot: answers "!ping" in the channel with "pong".

When its connection drops, it connects and logs in again, as a bot that
must stay online does; it ends once nothing listens any more.

Usage: ping_bot.py [HOST [PORT]]   (default 127.0.0.1 6112)
"""
import socket
import sys
import time

host = sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1"
port = int(sys.argv[2]) if len(sys.argv) > 2 else 6112


def connect():
    """The server may be starting, or the bot coming back: try for ten seconds."""
    for attempt in range(100):
        try:
            return socket.create_connection((host, port))
        except ConnectionRefusedError:
            time.sleep(0.1)
    return None


class Dropped(Exception):
    """The connection has ended."""


def receive(sock):
    try:
        data = sock.recv(4096)
    except ConnectionError:
        data = b""
    if not data:
        raise Dropped()
    return data


def serve(sock):
    """Logs in and answers until the connection ends."""
    received = b""

    def wait_for(prompt):
        """Reads until the server has sent `prompt`; keeps what follows it."""
        nonlocal received
        while prompt not in received:
            received += receive(sock)
        received = received.split(prompt, 1)[1]

    sock.sendall(b"\x03\x04")  # the selector byte, then echo off
    wait_for(b"Username:")
    sock.sendall(b"pingbot\r\n")
    wait_for(b"Password:")
    sock.sendall(b"any-password\r\n")

    # Protocol lines end with CR LF; a talk line looks like 1005 TALK Alice 0000 "!ping".
    while True:
        received += receive(sock)
        *lines, received = received.split(b"\r\n")
        for line in lines:
            if line.startswith(b"1005 TALK ") and line.endswith(b'"!ping"'):
                sock.sendall(b"pong\r\n")


served = False
while True:
    sock = connect()
    if sock is None:
        if not served:
            sys.exit(f"ping_bot: nothing listens on {host}:{port}")
        break  # the server has ended
    served = True
    try:
        serve(sock)
    except (Dropped, ConnectionError):
        pass
    sock.close()
