"""A small HTTPS file server on 127.0.0.1 for the download and update tests.

Usage: https_server.py ROOT CERT KEY PORT_FILE LOG_FILE

Paths: /ok/<file> serves ROOT/<file>; /slow/<file> serves it in 64 KiB pieces with pauses;
/status/<code>/<file> answers that status; /redirect/<file> sends the client to plain HTTP;
/cut/<file> announces the whole length and closes after half; /stall/<file> sends the first 64 KiB
and then nothing for a minute; /headers/<file> serves the file and
logs its Accept, Cache-Control and User-Agent headers. Every request path is appended to LOG_FILE. It ends by itself after ten minutes.
"""
import http.server
import os
import ssl
import sys
import threading
import time

root, cert, key, port_file, log_file = sys.argv[1:6]
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_file(self, name, slow=False, cut=False, stall=False):
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if stall:
            self.wfile.write(data[:65536])
            self.wfile.flush()
            time.sleep(60)
            self.close_connection = True
            return
        if cut:
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        step = 65536
        for i in range(0, len(data), step):
            self.wfile.write(data[i : i + step])
            if slow:
                self.wfile.flush()
                time.sleep(0.02)

    def do_GET(self):
        parts = self.path.lstrip("/").split("/", 1)
        mode, rest = parts[0], parts[1] if len(parts) > 1 else ""
        with log_lock, open(log_file, "a") as log:
            log.write(self.path + "\n")
            if mode == "headers":
                for name in ("Accept", "Cache-Control", "User-Agent"):
                    log.write("%s: %s\n" % (name, self.headers.get(name, "")))
        if mode == "ok" or mode == "headers":
            self.send_file(rest)
        elif mode == "slow":
            self.send_file(rest, slow=True)
        elif mode == "cut":
            self.send_file(rest, cut=True)
        elif mode == "stall":
            self.send_file(rest, stall=True)
        elif mode == "status":
            code, _, _ = rest.partition("/")
            self.send_response(int(code))
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"no")
        elif mode == "redirect":
            port = self.server.server_address[1]
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/ok/%s" % (port, rest))
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_error(400)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # Clients that stop reading on purpose are part of the tests.
        pass


server = Server(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
threading.Timer(600, server.shutdown).start()
server.serve_forever()
