#!/usr/bin/env python3
"""Serves a release folder on 127.0.0.1 for the page test, as a plain web server would, and
takes the test's outcome as a POST to /result.

usage: serve.py FOLDER PORT_FILE RESULT_FILE
"""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    result_file = None

    def do_POST(self):
        if self.path != '/result':
            self.send_error(404)
            return
        length = min(int(self.headers.get('Content-Length', '0')), 1 << 20)
        body = self.rfile.read(length)
        tmp = self.result_file + '.part'
        with open(tmp, 'wb') as f:
            f.write(body)
        os.replace(tmp, self.result_file)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def main():
    folder, port_file, result_file = sys.argv[1:4]
    Handler.result_file = result_file
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
    with open(port_file + '.part', 'w') as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + '.part', port_file)
    server.serve_forever()


if __name__ == '__main__':
    main()
