#!/usr/bin/env python3
"""End-to-end run of the update interface: the real orvane binary in a
real X server asks a local HTTPS update service (a test certificate
authority made with openssl) and announces a mandatory update once.

    e2e_update_test.py <path to orvane> [screenshot folder]
"""

import http.server
import json
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import ORANGE, XSession, fail, require, wait_for  # noqa: E402

DOWNLOAD_URL = "https://github.com/orvanelabs/orvane/releases"
ANSWER = {
    "latestVersion": "2.0.0",
    "downloadUrl": DOWNLOAD_URL,
    "releaseNotes": "Chords in colour.",
    "forceUpdate": True,
    "platform": "linux",
    "channel": "stable",
    "publishedAt": "2026-07-25T09:33:13Z",
}


def make_certificates(folder):
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "2", "-subj", "/CN=Orvane Test CA")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "san.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.cnf")


def start_service(folder):
    requests = []

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            requests.append(self.path)
            body = json.dumps(ANSWER).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, requests


def main():
    if len(sys.argv) < 2:
        fail("usage: e2e_update_test.py <orvane> [screenshot folder]")
    require("openssl")
    binary = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="orvane-update-")
    make_certificates(folder)
    server, requests = start_service(folder)

    # The desktop's browser is a script that notes the address it was given.
    opened = os.path.join(folder, "opened.txt")
    tools = os.path.join(folder, "bin")
    os.mkdir(tools)
    with open(os.path.join(tools, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % opened)
    os.chmod(os.path.join(tools, "xdg-open"), 0o755)

    with XSession(sys.argv[2] if len(sys.argv) > 2 else None) as x:
        env = {"ORVANE_UPDATE_URL": "https://127.0.0.1:%d" % server.server_address[1],
               "ORVANE_UPDATE_CA_FILE": os.path.join(folder, "ca.pem"),
               "PATH": tools + os.pathsep + os.environ.get("PATH", "")}
        x.start(binary, env)
        main_window = wait_for(lambda: x.find("^Orvane$"), "the main window")
        started = time.monotonic()

        # The silent check, 2.5 s after the start, finds a mandatory update
        # that was never announced: a dialog of its own.
        wait_for(lambda: len(x.windows("^Orvane$")) >= 2, "the mandatory update dialog", 15)
        if time.monotonic() - started < 2.0:
            fail("the silent check ran before its 2.5 s delay")
        if not requests or "app_id=orvane" not in requests[0] or "platform=linux" not in requests[0]:
            fail("unexpected request %r" % requests)
        if "OVUpdateLastSeenVersion=2.0.0" not in x.settings():
            fail("the announced version was not stored")
        time.sleep(0.5)
        x.screenshot("mandatory")

        # It cannot be declined: Escape leaves it showing and opens nothing;
        # Return presses its one button, "Update Now".
        x.run("xdotool", "key", "Escape")
        time.sleep(1.0)
        if len(x.windows("^Orvane$")) < 2:
            fail("Escape closed the mandatory update dialog")
        if os.path.exists(opened):
            fail("Escape opened the download page")
        x.run("xdotool", "key", "Return")
        wait_for(lambda: os.path.exists(opened), "the download page to open")
        with open(opened) as f:
            if f.read().strip() != DOWNLOAD_URL:
                fail("opened the wrong address")
        wait_for(lambda: len(x.windows("^Orvane$")) == 1, "the dialog to close")
        x.quit()

        # The next start with the same answer: the orange button only.
        x.start(binary, env)
        main_window = wait_for(lambda: x.find("^Orvane$"), "the main window again")
        count = len(requests)
        wait_for(lambda: len(requests) > count, "the second silent check", 15)
        time.sleep(1.5)
        if len(x.windows("^Orvane$")) != 1:
            fail("the same mandatory update was announced twice")
        left, top, width, height = x.geometry(main_window)
        shot = x.screenshot("orange")
        # The update button: 22 × 22 at 30 points from the right edge, 30
        # below the top of the content (under the menu bar).
        right, content_top = left + width, top + height - 520
        button = (right - 30 - 2, content_top + 30 - 2, right - 8 + 2, content_top + 52 + 2)
        if shot.count(ORANGE, button, tolerance=40) < 10:
            fail("the update button is not orange")
        x.quit()
    server.shutdown()
    print("PASS")


if __name__ == "__main__":
    main()
