#!/usr/bin/env python3
"""The web build in headless Chromium: the reader reaches its root menu by a script given
through the page's address, and the canvas then equals the native headless snapshot of the same
script pixel for pixel; calc answers typed input. Talks to the browser over its DevTools
protocol on a pipe (Python's standard library only).

browser_test.py SITE NATIVE_BUILD [--idle SECONDS]: SITE is build-web/site, NATIVE_BUILD the
native build folder (its reader and sample issue). Exit status 0 passed, 1 failed, 77 skipped.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

ROOT_MENU_SCRIPT = "idle\nkey Enter\nidle\nkey Enter\nidle\nsnapshot root\n"


def png_rgb(data):
    """(width, height, RGB bytes) of an 8-bit RGB PNG without filters, as the platform writes."""
    i, w, h, z = 8, 0, 0, b""
    while i < len(data):
        n, kind = struct.unpack(">I4s", data[i:i + 8])
        body = data[i + 8:i + 8 + n]
        i += 12 + n
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            z += body
    raw = zlib.decompress(z)
    stride = 1 + w * 3
    return w, h, b"".join(raw[y * stride + 1:(y + 1) * stride] for y in range(h))


class Browser:
    """Headless Chromium with its DevTools protocol on fds 3 and 4."""

    def __init__(self, exe):
        self.profile = tempfile.mkdtemp(prefix="qt-chromium-")
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        # Chromium reads commands from fd 3 and writes answers to fd 4 (set up after the fork;
        # closing the other descriptors would come after it and close these too).
        def fds():
            os.dup2(to_chrome_r, 3)
            os.dup2(from_chrome_w, 4)
        self.proc = subprocess.Popen(
            [exe, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
             "--window-size=1024,800", "about:blank"],
            preexec_fn=fds, close_fds=False,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.next_id = 0
        self.buffer = b""
        self.session = None

    def send(self, method, params=None, session=True):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(msg).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_chrome, 1 << 20)
                if not chunk:
                    raise RuntimeError("the browser closed its pipe")
                self.buffer += chunk
            line, self.buffer = self.buffer.split(b"\0", 1)
            answer = json.loads(line)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(method + ": " + answer["error"]["message"])
                return answer["result"]

    def open(self, url):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)
        self.session = self.send("Target.attachToTarget",
                                 {"targetId": target["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.send("Page.enable")
        self.send("Page.navigate", {"url": url})

    def eval(self, expression):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in r:
            return None
        return r["result"].get("value")

    def wait_for(self, expression, seconds):
        end = time.time() + seconds
        while time.time() < end:
            v = self.eval(expression)
            if v:
                return v
            time.sleep(0.1)
        return None

    def close(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


CANVAS_RGB = """(function () {
  var c = document.getElementById('canvas');
  var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  var s = '';
  for (var i = 0; i < d.length; i += 4)
    s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
  return [c.width, c.height, btoa(s)];
})()"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def root_menu(browser, base, native, failures):
    work = tempfile.mkdtemp(prefix="qt-web-")
    try:
        script = os.path.join(work, "root.txt")
        with open(script, "w") as f:
            f.write(ROOT_MENU_SCRIPT)
        subprocess.run([os.path.join(native, "reader", "nk96"), "--headless", "--script", script,
                        "--snapshots", work, os.path.join(native, "issue")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        with open(os.path.join(work, "root.png"), "rb") as f:
            want = png_rgb(f.read())
    finally:
        shutil.rmtree(work, ignore_errors=True)

    started = time.time()
    browser.open(base + "/nk96.html?script=" + urllib.parse.quote(ROOT_MENU_SCRIPT))
    first = browser.wait_for("Module.qtWeb.firstFrameAt", 60)
    print("web: first picture %.0f ms after the page's start" % first if first else
          "web: no picture within 60 s")
    done = browser.wait_for("Module.FS && Module.FS.analyzePath('/snap/root.png').exists", 120)
    if not done:
        failures.append("the reader's page never reached the root menu's snapshot; output: %r"
                        % browser.eval("document.getElementById('output').textContent"))
        return
    # The snapshot the page's program wrote, and the canvas it shows, against the native one.
    snap = png_rgb(bytes(browser.eval("Array.from(Module.FS.readFile('/snap/root.png'))")))
    if snap != want:
        failures.append("the web build's snapshot of the root menu differs from the native one")
    time.sleep(0.5)
    w, h, rgb = browser.eval(CANVAS_RGB)
    canvas = (w, h, base64.b64decode(rgb))
    if canvas != want:
        diff = sum(1 for i in range(0, min(len(canvas[2]), len(want[2])), 3)
                   if canvas[2][i:i + 3] != want[2][i:i + 3])
        failures.append("canvas %dx%d differs from the native root menu %dx%d in %d pixels"
                        % (w, h, want[0], want[1], diff))
    print("web: root menu after %.1f s" % (time.time() - started))


def calc(browser, base, failures):
    browser.open(base + "/calc.html?script=" + urllib.parse.quote(
        'idle\ntype "7"\nkey Enter\nidle\ntype "2"\nkey Enter\nwait 500\nsnapshot answer\n'))
    done = browser.wait_for("Module.FS && Module.FS.analyzePath('/snap/answer.txt').exists", 60)
    if not done:
        failures.append("calc's page never answered; output: %r"
                        % browser.eval("document.getElementById('output').textContent"))
        return
    text = bytes(browser.eval("Array.from(Module.FS.readFile('/snap/answer.txt'))")).decode(
        "cp437")
    if " 7 / 2 = 3.5" not in text:
        failures.append("calc did not answer 7 and 2 with their quotient; its screen:\n" + text)


def idle_cpu(browser, seconds):
    def cpu():
        m = browser.send("Performance.getMetrics")["metrics"]
        return {x["name"]: x["value"] for x in m}
    browser.send("Performance.enable")
    a = cpu()
    time.sleep(seconds)
    b = cpu()
    used = (b["TaskDuration"] - a["TaskDuration"]) / (b["Timestamp"] - a["Timestamp"])
    print("web: idle at the root menu: %.2f %% of a core (page's task time over %d s)"
          % (100 * used, seconds))


def main():
    site, native = sys.argv[1], sys.argv[2]
    idle = float(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[3] == "--idle" else 0
    exe = shutil.which("chromium") or shutil.which("chromium-browser")
    if not exe:
        print("SKIPPED: no Chromium on this machine (apt-get install chromium)")
        return 77
    if not os.path.exists(os.path.join(site, "nk96.html")):
        print("SKIPPED: no web build at %s (bash scripts/build-web.sh)" % site)
        return 77
    server = serve(site)
    base = "http://127.0.0.1:%d" % server.server_address[1]
    failures = []
    browser = Browser(exe)
    try:
        root_menu(browser, base, native, failures)
        if idle:
            idle_cpu(browser, idle)
        browser.close()
        browser = Browser(exe)
        calc(browser, base, failures)
    finally:
        browser.close()
        server.shutdown()
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
