#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 with the headers its threads need (cross-origin isolation).

    tools/web/serve.py FOLDER [PORT]
"""
import functools
import http.server
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    # Shared memory (the game's threads) is offered only to a cross-origin isolated page.
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


IsolatedHandler.extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                                  ".wasm": "application/wasm", ".js": "text/javascript",
                                  ".data": "application/octet-stream"}


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8080
    handler = functools.partial(IsolatedHandler, directory=sys.argv[1])
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"serving {sys.argv[1]} on http://127.0.0.1:{server.server_address[1]}/nightcall.html", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
