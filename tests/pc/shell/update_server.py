"""A loopback update server for the downloader's tests.

Usage: update_server.py FOLDER USER PASSWORD

Makes a certificate for 127.0.0.1 in FOLDER ("ca.pem"), then serves over https
the files of FOLDER/files, a 404 for anything missing, "/slow/..." as a
long drip, and "/to-http" as a redirect to plain http. A second port is an
http proxy that answers CONNECT with 407 until Basic credentials USER:PASSWORD
come, and logs the Proxy-Authorization of every CONNECT to FOLDER/proxy.log.
Prints "HTTPS_PORT PROXY_PORT" and runs until its standard input closes, two
minutes at most.
"""

import base64
import http.server
import os
import select
import socket
import ssl
import subprocess
import sys
import threading
import time

folder, user, password = sys.argv[1:4]
files = os.path.join(folder, "files")
os.makedirs(files, exist_ok=True)
cert = os.path.join(folder, "ca.pem")
key = os.path.join(folder, "key.pem")
subprocess.run(
    ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
     "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
     "-keyout", key, "-out", cert],
    check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Files(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=files, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/slow/"):
            self.send_response(200)
            self.send_header("Content-Length", str(100 * 1024 * 1024))
            self.end_headers()
            try:
                for _ in range(2400):
                    self.wfile.write(b"x" * 1024)
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
            return
        if self.path == "/to-http":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/files/package.bin" % https.server_address[1])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/files/"):
            self.path = self.path[len("/files"):]
        super().do_GET()


https = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Files)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
https.socket = context.wrap_socket(https.socket, server_side=True)
https.daemon_threads = True
# Clients that refuse the certificate are part of the tests.
https.handle_error = lambda request, address: None

expected = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
log_lock = threading.Lock()


class Proxy(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_CONNECT(self):
        given = self.headers.get("Proxy-Authorization", "-")
        with log_lock, open(os.path.join(folder, "proxy.log"), "a") as log:
            log.write(given.split(" ")[0] + "\n")
        if given != expected:
            self.send_response(407)
            self.send_header("Proxy-Authenticate", 'Basic realm="updates"')
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            return
        # Only the loopback https server is reachable through this proxy.
        upstream = socket.create_connection(("127.0.0.1", https.server_address[1]))
        self.send_response(200)
        self.end_headers()
        sockets = [self.connection, upstream]
        while True:
            ready, _, _ = select.select(sockets, [], [], 30)
            if not ready:
                break
            for s in ready:
                data = s.recv(65536)
                if not data:
                    upstream.close()
                    self.close_connection = True
                    return
                (upstream if s is self.connection else self.connection).sendall(data)


proxy = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
proxy.daemon_threads = True
proxy.handle_error = lambda request, address: None
for server in (https, proxy):
    threading.Thread(target=server.serve_forever, daemon=True).start()
print(https.server_address[1], proxy.server_address[1], flush=True)


def watch_input():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_input, daemon=True).start()
time.sleep(120)
os._exit(0)
