#!/usr/bin/env python3
"""The web build in headless Chromium. The reader goes from its title picture through the
imprint and the root menu into an article by a script given through the page's address (keys and
clicks): each snapshot, and the canvas at the end, equals the native headless snapshot of the
same script pixel for pixel, and the printout becomes a download. The music starts with the
user's first key. An issue dropped on the page as a zip opens. calc answers typed input.
Talks to the browser over its DevTools protocol on a pipe (Python's standard library only).

browser_test.py SITE NATIVE_BUILD [--idle SECONDS]: SITE is build-web/site, NATIVE_BUILD the
native build folder (its reader and sample issue). Exit status 0 passed, 1 failed, 77 skipped.
"""
import base64
import io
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
import zipfile
import zlib

# Title, imprint and root menu by keys; a panel and an article by clicks; a page on, then the
# article printed. Each snapshot is compared with the native reader's of the same script.
READER_SCRIPT = ("idle\nsnapshot title\nkey Enter\nidle\nsnapshot imprint\nkey Enter\nidle\n"
                 "snapshot root\nclick left 88 47\nidle\nsnapshot panel\n"
                 "click left 105 145\nidle\nsnapshot article\nkey PgDn\nidle\nsnapshot page\n"
                 "key D\nidle\nsnapshot printed\n")
READER_SNAPSHOTS = ["title", "imprint", "root", "panel", "article", "page", "printed"]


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


def native_snapshots(native, script_text, names):
    """{name: (w, h, rgb)} of the native reader's headless run of the script."""
    work = tempfile.mkdtemp(prefix="qt-web-")
    try:
        script = os.path.join(work, "script.txt")
        with open(script, "w") as f:
            f.write(script_text)
        subprocess.run([os.path.join(native, "reader", "nk96"), "--headless", "--script", script,
                        "--snapshots", work, os.path.join(native, "issue")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        shots = {}
        for name in names:
            with open(os.path.join(work, name + ".png"), "rb") as f:
                shots[name] = png_rgb(f.read())
        return shots
    finally:
        shutil.rmtree(work, ignore_errors=True)


def differing_pixels(a, b):
    return sum(1 for i in range(0, min(len(a[2]), len(b[2])), 3) if a[2][i:i + 3] != b[2][i:i + 3])


def reader(browser, base, native, downloads, failures):
    want = native_snapshots(native, READER_SCRIPT, READER_SNAPSHOTS)
    started = time.time()
    browser.open(base + "/nk96.html?script=" + urllib.parse.quote(READER_SCRIPT))
    first = browser.wait_for("Module.qtWeb.firstPictureAt", 60)
    shown = browser.wait_for("Module.FS.analyzePath('/snap/title.png').exists && "
                             "performance.now()", 60)
    if first and shown:
        # The title's first frame, and the moment it is complete and waits for a key (as the
        # native reader's "idle" sees it), from the page's start.
        print("web: title picture %.0f ms, complete %.0f ms after the page's start"
              % (first, shown))
    last = "/snap/%s.png" % READER_SNAPSHOTS[-1]
    done = browser.wait_for("Module.FS && Module.FS.analyzePath('%s').exists" % last, 120)
    if not done:
        failures.append("the reader's page never reached its last snapshot; output: %r"
                        % browser.eval("document.getElementById('output').textContent"))
        return
    print("web: the script's end after %.1f s" % (time.time() - started))
    # The snapshots the page's program wrote, and the canvas it shows, against the native ones.
    for name in READER_SNAPSHOTS:
        snap = png_rgb(bytes(browser.eval("Array.from(Module.FS.readFile('/snap/%s.png'))" % name)))
        if snap != want[name]:
            failures.append("the web build's snapshot %s differs from the native one in %d pixels"
                            % (name, differing_pixels(snap, want[name])))
    time.sleep(0.5)
    w, h, rgb = browser.eval(CANVAS_RGB)
    canvas = (w, h, base64.b64decode(rgb))
    final = want[READER_SNAPSHOTS[-1]]
    if canvas != final:
        failures.append("canvas %dx%d differs from the native screen %dx%d in %d pixels"
                        % (w, h, final[0], final[1], differing_pixels(canvas, final)))
    # The printout, as the browser saved it.
    printout = None
    end = time.time() + 10
    while time.time() < end and not printout:
        names = [n for n in os.listdir(downloads) if n.endswith(".txt")]
        if names:
            printout = os.path.join(downloads, names[0])
        time.sleep(0.1)
    if not printout:
        failures.append("printing the article gave no download")
    else:
        with open(printout, encoding="utf-8") as f:
            text = f.read()
        if "Vorwort" not in text or "\f" in text:
            failures.append("the downloaded printout is not the article's text alone:\n" + text)


def music(browser, base, failures):
    """No sound before the user's first gesture; the music after the key that leaves the title."""
    browser.open(base + "/nk96.html")
    if not browser.wait_for("Module.qtWeb.firstFrameAt", 60):
        failures.append("the reader's page shows no title picture")
        return
    time.sleep(1)
    before = browser.eval("Module.qtWeb.audio.frames")
    if before:
        failures.append("the page played %d frames before any gesture" % before)
    # The title waits for a key; the imprint after it starts the music.
    for kind in ("keyDown", "keyUp"):
        browser.send("Input.dispatchKeyEvent", {"type": kind, "key": "Enter", "code": "Enter",
                                                "windowsVirtualKeyCode": 13})
    if not browser.wait_for("Module.qtWeb.audio.frames > 44100 && Module.qtWeb.audio.peak", 15):
        failures.append("no music after a key: %r frames, peak %r"
                        % (browser.eval("Module.qtWeb.audio.frames"),
                           browser.eval("Module.qtWeb.audio.peak")))
        return
    print("web: music after a key, peak %d" % browser.eval("Module.qtWeb.audio.peak"))


def dropped_zip(browser, base, native, failures):
    """A zip of an issue dropped on a page opens that issue."""
    buffer = io.BytesIO()
    issue = os.path.join(native, "issue")
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for folder, _, names in os.walk(issue):
            for name in names:
                path = os.path.join(folder, name)
                z.write(path, os.path.join("mein-heft", os.path.relpath(path, issue)))
        z.writestr("mein-heft/data/DROPPED.TXT", "aus dem Zip\n")
    browser.open(base + "/nk96.html")
    if not browser.wait_for("Module.qtWeb.firstFrameAt", 60):
        failures.append("the reader's page shows no title picture")
        return
    browser.eval("""(function () {
      var bytes = Uint8Array.from(atob('%s'), function (c) { return c.charCodeAt(0); });
      var dt = new DataTransfer();
      dt.items.add(new File([bytes], 'mein-heft.zip', { type: 'application/zip' }));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
    })()""" % base64.b64encode(buffer.getvalue()).decode())
    opened = browser.wait_for("location.search === '?dropped' && Module.qtWeb.firstFrameAt && "
                              "Module.FS.analyzePath('/issue/data/DROPPED.TXT').exists", 60)
    if not opened:
        failures.append("the dropped zip did not open: %r"
                        % browser.eval("document.getElementById('notice').textContent"))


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


def idle_cpu(browser, base, seconds):
    """The page's CPU time while the reader waits at its root menu: a benchmark, not a test."""
    script = "idle\nkey Enter\nidle\nkey Enter\nidle\nsnapshot root\n"
    browser.open(base + "/nk96.html?script=" + urllib.parse.quote(script))
    if not browser.wait_for("Module.FS && Module.FS.analyzePath('/snap/root.png').exists", 120):
        print("web: the reader's page never reached its root menu")
        return

    def cpu():
        m = browser.send("Performance.getMetrics")["metrics"]
        return {x["name"]: x["value"] for x in m}

    def measure(what):
        time.sleep(1)
        a = cpu()
        time.sleep(seconds)
        b = cpu()
        used = (b["TaskDuration"] - a["TaskDuration"]) / (b["Timestamp"] - a["Timestamp"])
        print("web: idle at the root menu, %s: %.2f %% of a core (page's task time over %g s)"
              % (what, 100 * used, seconds))
    browser.send("Performance.enable")
    measure("no sound yet")
    # A click below the monitor is the page's first gesture: the music starts, nothing else.
    for kind in ("mousePressed", "mouseReleased"):
        browser.send("Input.dispatchMouseEvent", {"type": kind, "x": 10, "y": 790,
                                                  "button": "left", "clickCount": 1})
    measure("music playing")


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
    downloads = tempfile.mkdtemp(prefix="qt-downloads-")
    browser = None
    try:
        if idle:
            browser = Browser(exe)
            idle_cpu(browser, base, idle)
            return 0
        for test in (lambda b: reader(b, base, native, downloads, failures),
                     lambda b: music(b, base, failures),
                     lambda b: dropped_zip(b, base, native, failures),
                     lambda b: calc(b, base, failures)):
            browser = Browser(exe)
            browser.send("Browser.setDownloadBehavior",
                         {"behavior": "allow", "downloadPath": downloads}, session=False)
            test(browser)
            browser.close()
            browser = None
    finally:
        if browser:
            browser.close()
        server.shutdown()
        shutil.rmtree(downloads, ignore_errors=True)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
