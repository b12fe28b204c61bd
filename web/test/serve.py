#!/usr/bin/env python3
"""Serves a release folder on 127.0.0.1 for the page test, as a plain web server would, and
takes the test's outcome as a POST to /result. Under /broken/CASE/ it serves the same page with
adventure.json gone wrong in one way (see BROKEN), as a server or a bad upload leaves it.

usage: serve.py FOLDER PORT_FILE RESULT_FILE
"""
import functools
import http.server
import os
import sys


# What /broken/CASE/adventure.json gives, from the release's own adventure.json.
BROKEN = {
    'missing': lambda whole: 404,
    'server-error': lambda whole: 500,
    'empty': lambda whole: b'',
    'cut': lambda whole: whole[:len(whole) // 2].rstrip(b'}'),
    'not-json': lambda whole: b'<!doctype html>\n<title>Welcome</title>\n<p>This site is being built.\n',
    'wrong-shape': lambda whole: b'{"format":"another-format","version":1,"rows":[]}\n',
    'hangup': lambda whole: 'hangup',
    'cut-in-transfer': lambda whole: ('short', whole),
    # A byte that is no UTF-8 at the start of the adventure's name.
    'not-utf8': lambda whole: whole.replace(b'"name":"', b'"name":"\xff', 1),
}


class Handler(http.server.SimpleHTTPRequestHandler):
    result_file = None

    def do_GET(self):
        parts = self.path.split('?')[0].split('/')
        if len(parts) != 4 or parts[1] != 'broken':
            return super().do_GET()
        case, name = parts[2], parts[3]
        if case not in BROKEN:
            self.send_error(404)
            return
        if name != 'adventure.json':
            self.path = '/' + name
            return super().do_GET()
        with open(os.path.join(self.directory, 'adventure.json'), 'rb') as f:
            answer = BROKEN[case](f.read())
        if isinstance(answer, int):
            self.send_error(answer)
        elif answer == 'hangup':
            self.close_connection = True  # no answer at all
        elif isinstance(answer, tuple):
            # The whole length promised, half of it sent, the connection closed.
            whole = answer[1]
            self.send_response(200)
            self.send_header('Content-Type', 'application/json')
            self.send_header('Content-Length', str(len(whole)))
            self.end_headers()
            self.wfile.write(whole[:len(whole) // 2])
            self.wfile.flush()
            self.close_connection = True
        else:
            self.send_response(200)
            self.send_header('Content-Type', 'application/json')
            self.send_header('Content-Length', str(len(answer)))
            self.end_headers()
            self.wfile.write(answer)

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
