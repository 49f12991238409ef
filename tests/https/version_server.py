#!/usr/bin/env python3
"""Serves a folder over HTTPS on 127.0.0.1 for the version check tests.

Usage: version_server.py FOLDER CERT KEY PORT_FILE LIFETIME_SECONDS
Listens on a free port, writes that port into PORT_FILE once it accepts connections, and stops by
itself after LIFETIME_SECONDS.

Three paths imitate a server that hangs, each holding the connection for HOLD_SECONDS:
/stall-before-headers/... reads the request and never answers; /stall-in-body/... sends the
headers and then nothing; /trickle/... sends the body slowly, yet fast enough never to look stalled.

Two paths send a huge answer, generated as it goes: a version number followed by HUGE_BYTES of
spaces in all, quickly; /huge/... announces its length, /huge-unsized/... ends it by closing the
connection.
"""

import functools
import http.server
import os
import ssl
import sys
import threading
import time

HOLD_SECONDS = 30
HUGE_BYTES = 100 * 1024 * 1024


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def setup(self):
        self.request.do_handshake()
        super().setup()

    def do_GET(self):
        mode = self.path.strip("/").split("/")[0]

        if mode == "stall-before-headers":
            time.sleep(HOLD_SECONDS)
        elif mode in ("stall-in-body", "trickle"):
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(1000 * HOLD_SECONDS))
            self.end_headers()
            self.wfile.flush()

            if mode == "stall-in-body":
                time.sleep(HOLD_SECONDS)
            else:
                # 200 bytes a second: above what a stall check counts as stalled.
                for _ in range(5 * HOLD_SECONDS):
                    self.wfile.write(b"1" * 40)
                    self.wfile.flush()
                    time.sleep(0.2)
        elif mode in ("huge", "huge-unsized"):
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            if mode == "huge":
                self.send_header("Content-Length", str(HUGE_BYTES))
            self.end_headers()

            # Read in full, this would be a valid answer: only a limit on its size rejects it.
            head = b"1.0.6\n"
            padding = b" " * 65536
            self.wfile.write(head)
            sent = len(head)
            while sent < HUGE_BYTES:
                part = padding[:HUGE_BYTES - sent]
                self.wfile.write(part)
                sent += len(part)
        else:
            super().do_GET()

    def log_message(self, format, *args):
        sys.stderr.write("version server: " + (format % args) + "\n")


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def get_request(self):
        sock, address = self.socket.accept()
        # The handshake runs in the request's own thread, so a client that rejects the
        # certificate cannot stall the server.
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        sys.stderr.write("version server: connection from %s ended with %s\n"
                         % (client_address[0], sys.exc_info()[1]))


def main():
    folder, cert, key, port_file, lifetime = sys.argv[1:6]

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)

    server = TlsServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder), context)
    threading.Timer(float(lifetime), server.shutdown).start()

    temporary = port_file + ".tmp"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(temporary, port_file)

    server.serve_forever()
    server.server_close()


if __name__ == "__main__":
    main()
