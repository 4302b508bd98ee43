#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Serves a built site folder on the loopback only, for scripts/web:

    scripts/serve_site.py DIR [PORT]     PORT 8000 by default, 0 for any free one
    scripts/serve_site.py --check PORT   only says whether PORT can be had

A port that is taken is answered with one line on stderr naming the next
free one, and exit status 1; nothing is served then.
"""
import errno
import socket
import sys
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

HOST = "127.0.0.1"


def next_free_port(taken):
    for port in range(taken + 1, min(taken + 100, 65535) + 1):
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            try:
                probe.bind((HOST, port))
            except OSError:
                continue
            return port
    return None


def refuse(port, error):
    if error.errno == errno.EADDRINUSE:
        free = next_free_port(port)
        offer = f"try --port {free}, or --port 0 for any free one" if free else "try --port 0 for any free one"
        sys.stderr.write(f"scripts/web: port {port} on {HOST} is taken; {offer}\n")
    else:
        sys.stderr.write(f"scripts/web: cannot serve on {HOST} port {port}: {error.strerror}\n")
    return 1


def port_argument(text):
    if not text.isdigit() or int(text) > 65535:
        sys.stderr.write(f"scripts/web: --port wants a number from 0 to 65535, not '{text}'\n")
        sys.exit(2)
    return int(text)


def main():
    arguments = sys.argv[1:]
    if len(arguments) == 2 and arguments[0] == "--check":
        port = port_argument(arguments[1])
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            # As the server will: a port left in TIME_WAIT by a server just
            # ended can be had again.
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind((HOST, port))
            except OSError as error:
                return refuse(port, error)
        return 0
    if len(arguments) not in (1, 2):
        sys.exit(__doc__)
    port = port_argument(arguments[1]) if len(arguments) == 2 else 8000
    # Browsers compile a module while it downloads only when it comes as
    # application/wasm, which not every system's MIME table says.
    handler = partial(SimpleHTTPRequestHandler, directory=arguments[0])
    handler.extensions_map = {**SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}
    try:
        server = ThreadingHTTPServer((HOST, port), handler)
    except OSError as error:
        return refuse(port, error)
    print(f"ZIRK in the browser: http://{HOST}:{server.server_address[1]}/ (Ctrl+C ends the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
