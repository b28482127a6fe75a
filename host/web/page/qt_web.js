// The page's half of the web host: the Emscripten module's settings, the issue's files loaded
// into the program's file system before it starts, DOM events queued for the program (which
// takes them in web_host.cpp), and the canvas the program's frames are drawn on.
//
// Page parameters: ?issue=URL a folder with another issue (its manifest.txt and data/),
// ?script=TEXT a script of input events played as with --script. An issue's folder or a zip of
// it dropped on the page opens that issue (kept in the browser's IndexedDB for the reload,
// ?dropped). What the program writes lives in memory for the page's session; printouts become
// downloads.
"use strict";

var Module = (function () {
  var params = new URLSearchParams(location.search);
  var issueBase = (params.get("issue") || "issue").replace(/\/$/, "");
  var script = params.get("script");
  var canvas = document.getElementById("canvas");
  var context = canvas.getContext("2d", { alpha: false });
  var bar = document.getElementById("bar");
  var statusText = document.getElementById("status");
  var output = document.getElementById("output");
  var noticeBox = document.getElementById("notice");

  // The reader is given the issue's folder; the course programs find it as drive C:.
  var args = ["--snapshots", "/snap", "--printer", "/printout/printout.txt"];
  if (script !== null) args.push("--script", "/run.script");
  if (QT_PROGRAM === "nk96") args.push("/issue");
  else args.push("--drive-c", "/issue");

  var qtWeb = {
    events: [],
    waker: null,  // set while the program sleeps: wakes it
    firstFrameAt: 0,  // performance.now() of the first frame
    firstPictureAt: 0,  // of the first frame in a graphics mode
    present: function (rows, w, h, y0, y1) {
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      context.putImageData(new ImageData(new Uint8ClampedArray(rows), w, y1 - y0), 0, y0);
      if (!qtWeb.firstFrameAt) {
        qtWeb.firstFrameAt = performance.now();
        document.getElementById("loading").style.display = "none";
      }
      // The first frame in another mode than the text screen: the reader's title picture.
      if (!qtWeb.firstPictureAt && (w !== 720 || h !== 400)) qtWeb.firstPictureAt = performance.now();
    },
    notice: function (text) {
      noticeBox.textContent = text;
      clearTimeout(qtWeb.noticeTimer);
      qtWeb.noticeTimer = setTimeout(function () { noticeBox.textContent = ""; }, 4000);
    },
    printed: function (path) { printed(path); },
    audio: audio(),
  };

  // The sound card: the page pulls the program's samples while it plays. Browsers let a page
  // sound only after the user's first gesture; until then the music waits.
  function audio() {
    var ctx = null, node = null;
    var a = {
      frames: 0,  // frames pulled since the page's start
      peak: 0,    // the loudest sample so far, 0..32767
      rate: function () {
        if (!ctx) {
          var Context = window.AudioContext || window.webkitAudioContext;
          if (!Context) return 44100;  // no sound at all: the program plays to nobody
          try { ctx = new Context({ sampleRate: 44100 }); } catch (e) { ctx = new Context(); }
          a.context = ctx;
        }
        return ctx.sampleRate;
      },
      open: function () {
        a.rate();
        if (!ctx || node) return;
        node = ctx.createScriptProcessor(4096, 0, 2);
        node.onaudioprocess = function (e) {
          var out = e.outputBuffer, n = out.length;
          var left = out.getChannelData(0), right = out.getChannelData(1);
          var p = Module._qt_web_audio_render(n);
          if (!p) { left.fill(0); right.fill(0); return; }
          var s = HEAP16, base = p >> 1, peak = a.peak;
          for (var i = 0; i < n; i++) {
            var l = s[base + 2 * i], r = s[base + 2 * i + 1];
            left[i] = l / 32768;
            right[i] = r / 32768;
            if (l > peak) peak = l; else if (-l > peak) peak = -l;
          }
          a.peak = peak;
          a.frames += n;
        };
        node.connect(ctx.destination);
      },
      close: function () {
        if (!node) return;
        node.onaudioprocess = null;
        node.disconnect();
        node = null;
      },
    };
    var resume = function () {
      if (ctx && ctx.state === "suspended") ctx.resume();
    };
    ["pointerdown", "keydown", "touchend"].forEach(function (kind) {
      window.addEventListener(kind, resume, true);
    });
    return a;
  }

  // A finished print job becomes a download: the text the job added to the printer's file.
  var printedUpTo = {};
  var printouts = 0;
  function printed(path) {
    var all;
    try { all = Module.FS.readFile(path); } catch (e) { return; }
    var from = printedUpTo[path] || 0;
    printedUpTo[path] = all.length;
    var job = all.subarray(Math.min(from, all.length));
    if (job.length && job[0] === 12) job = job.subarray(1);  // the form feed between jobs
    if (!job.length) return;
    var a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([job], { type: "text/plain;charset=utf-8" }));
    a.download = "Quelltakt 96 " + QT_PROGRAM + " printout " + (++printouts) + ".txt";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    qtWeb.downloads = (qtWeb.downloads || []).concat([a.download]);
    qtWeb.notice("Printout saved as a download: " + a.download);
  }

  function push(e) {
    qtWeb.events.push(e);
    if (qtWeb.waker) qtWeb.waker();
  }

  function mods(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  }

  // A monitor pixel from a point of the page: the canvas is the monitor, stretched to 4:3.
  function pixel(e) {
    var r = canvas.getBoundingClientRect();
    return {
      x: Math.floor((e.clientX - r.left) * canvas.width / r.width),
      y: Math.floor((e.clientY - r.top) * canvas.height / r.height),
    };
  }

  var shots = 0;
  function screenshot() {
    canvas.toBlob(function (blob) {
      var a = document.createElement("a");
      a.href = URL.createObjectURL(blob);
      a.download = QT_PROGRAM + "-" + (++shots) + ".png";
      a.click();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
      qtWeb.notice("Screenshot " + a.download);
    }, "image/png");
  }

  document.addEventListener("keydown", function (e) {
    if (e.metaKey) return;  // the browser's own shortcuts
    e.preventDefault();
    if (e.key === "F12") {
      if (!e.repeat) screenshot();
      return;
    }
    if (e.key === "Enter" && e.altKey) {
      if (!e.repeat) {
        if (document.fullscreenElement) document.exitFullscreen();
        else document.getElementById("screen").requestFullscreen();
      }
      return;
    }
    push({ kind: 1, key: e.key, code: e.code, mods: mods(e), repeat: e.repeat });
  });
  document.addEventListener("keyup", function (e) {
    push({ kind: 2, key: e.key, code: e.code });
  });
  canvas.addEventListener("mousemove", function (e) {
    var p = pixel(e);
    push({ kind: 3, x: p.x, y: p.y });
  });
  canvas.addEventListener("mousedown", function (e) {
    if (e.button !== 0 && e.button !== 2) return;
    var p = pixel(e);
    canvas.focus();
    push({ kind: 4, x: p.x, y: p.y, button: e.button === 0 ? 0 : 1 });
    e.preventDefault();
  });
  // Let go anywhere: a button held past the canvas's edge is still let go.
  window.addEventListener("mouseup", function (e) {
    if (e.button !== 0 && e.button !== 2) return;
    var p = pixel(e);
    push({ kind: 5, x: p.x, y: p.y, button: e.button === 0 ? 0 : 1 });
  });
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  canvas.addEventListener("wheel", function (e) {
    e.preventDefault();
    if (e.deltaY !== 0) push({ kind: 6, wheel: e.deltaY > 0 ? 1 : -1 });
  }, { passive: false });
  window.addEventListener("blur", function () { push({ kind: 7 }); });

  function say(text) {
    output.textContent += text + "\n";
  }

  function failed(why) {
    statusText.textContent = why;
    bar.style.background = "#a00";
    say(why);
  }

  // ---- Another issue, dropped on the page --------------------------------------------------

  var kMaxIssueBytes = 64 << 20, kMaxIssueFiles = 4096;

  // A path inside the issue's folder, or null for one that would leave it.
  function cleanPath(path) {
    var parts = path.replace(/\\/g, "/").split("/").filter(function (p) { return p && p !== "."; });
    if (!parts.length || parts.some(function (p) { return p === ".."; })) return null;
    return parts.join("/");
  }

  // The files of a dropped issue as [{path: "data/...", data}]: the folder that holds the menu
  // file nk96menu.___ is the issue's data folder; what lies beside it comes along.
  function issueFiles(files) {
    var menu = files.filter(function (f) { return /(^|\/)nk96menu\.___$/i.test(f.path); });
    if (!menu.length) throw new Error("no issue in what was dropped: an issue's data folder holds nk96menu.___");
    menu.sort(function (a, b) { return a.path.length - b.path.length; });
    var dataDir = menu[0].path.substring(0, menu[0].path.lastIndexOf("/") + 1);
    var root = dataDir.replace(/[^\/]*\/$/, "");
    var out = [], total = 0;
    files.forEach(function (f) {
      if (f.path.substring(0, root.length) !== root) return;
      var rel = f.path.substring(root.length);
      if (f.path.substring(0, dataDir.length) === dataDir)
        rel = "data/" + f.path.substring(dataDir.length);
      total += f.data.length;
      out.push({ path: rel, data: f.data });
    });
    if (out.length > kMaxIssueFiles || total > kMaxIssueBytes)
      throw new Error("what was dropped is larger than an issue can be");
    return out;
  }

  function readZip(buffer) {
    var bytes = new Uint8Array(buffer), view = new DataView(buffer);
    var end = -1;
    for (var i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
      if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
    }
    if (end < 0) throw new Error("not a zip file");
    var count = view.getUint16(end + 10, true), at = view.getUint32(end + 16, true);
    if (count === 0xffff || at === 0xffffffff) throw new Error("zip64 files are not read");
    if (count > kMaxIssueFiles) throw new Error("the zip holds more files than an issue can");
    var entries = [], total = 0;
    for (var n = 0; n < count; n++) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50)
        throw new Error("the zip's directory is damaged");
      var flags = view.getUint16(at + 8, true), method = view.getUint16(at + 10, true);
      var packed = view.getUint32(at + 20, true), size = view.getUint32(at + 24, true);
      var nameLength = view.getUint16(at + 28, true);
      var skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      var local = view.getUint32(at + 42, true);
      var name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + skip;
      if (name.endsWith("/")) continue;
      var path = cleanPath(name);
      if (!path) throw new Error("the zip names a file outside its folder: " + name);
      if (flags & 1) throw new Error("the zip is encrypted");
      if (method !== 0 && method !== 8) throw new Error("the zip packs " + name + " in a way not read here");
      total += size;
      if (total > kMaxIssueBytes) throw new Error("the zip is larger than an issue can be");
      if (local + 30 > bytes.length || view.getUint32(local, true) !== 0x04034b50)
        throw new Error("the zip is damaged at " + name);
      var start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packed > bytes.length) throw new Error("the zip is cut short at " + name);
      entries.push({ path: path, method: method, size: size,
                     data: bytes.subarray(start, start + packed) });
    }
    return Promise.all(entries.map(function (e) {
      if (e.method === 0) return { path: e.path, data: e.data.slice() };
      var stream = new Blob([e.data]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
      return new Response(stream).arrayBuffer().then(function (b) {
        if (b.byteLength !== e.size) throw new Error("the zip is damaged at " + e.path);
        return { path: e.path, data: new Uint8Array(b) };
      });
    }));
  }

  // Every file below a dropped folder, with its path from the folder's parent.
  function readEntry(entry, out) {
    if (entry.isFile) {
      return new Promise(function (resolve, reject) { entry.file(resolve, reject); })
        .then(function (file) { return file.arrayBuffer(); })
        .then(function (b) {
          var path = cleanPath(entry.fullPath);
          if (path) out.push({ path: path, data: new Uint8Array(b) });
        });
    }
    var reader = entry.createReader();
    var more = function () {
      return new Promise(function (resolve, reject) { reader.readEntries(resolve, reject); })
        .then(function (list) {
          if (!list.length) return;
          if (out.length + list.length > kMaxIssueFiles)
            throw new Error("the folder holds more files than an issue can");
          return Promise.all(list.map(function (e) { return readEntry(e, out); })).then(more);
        });
    };
    return more();
  }

  function openStore(mode, work) {
    return new Promise(function (resolve, reject) {
      var open = indexedDB.open("quelltakt96", 1);
      open.onupgradeneeded = function () { open.result.createObjectStore("issues"); };
      open.onerror = function () { reject(open.error); };
      open.onsuccess = function () {
        var tx = open.result.transaction("issues", mode);
        var request = work(tx.objectStore("issues"));
        tx.oncomplete = function () { resolve(request.result); };
        tx.onerror = function () { reject(tx.error); };
      };
    });
  }

  document.addEventListener("dragover", function (e) { e.preventDefault(); });
  document.addEventListener("drop", function (e) {
    e.preventDefault();
    var items = Array.from(e.dataTransfer.items || []).map(function (i) {
      return i.webkitGetAsEntry && i.webkitGetAsEntry();
    }).filter(Boolean);
    var dropped = e.dataTransfer.files;
    var files;
    if (dropped.length === 1 && /\.zip$/i.test(dropped[0].name)) {
      var file = dropped[0];
      files = file.arrayBuffer().then(readZip);
    } else {
      var out = [];
      files = Promise.all(items.map(function (i) { return readEntry(i, out); }))
        .then(function () { return out; });
    }
    qtWeb.notice("Opening the dropped issue");
    files.then(issueFiles)
      .then(function (issue) {
        return openStore("readwrite", function (s) { return s.put(issue, "dropped"); });
      })
      .then(function () { location.search = "?dropped"; })
      .catch(function (err) { qtWeb.notice("Not opened: " + err.message); });
  });

  // ---- The issue the program reads -----------------------------------------------------------

  // [{path, size, data?}] of the issue to load: the dropped one, or the manifest's.
  function issueList() {
    if (params.has("dropped")) {
      return openStore("readonly", function (s) { return s.get("dropped"); }).then(function (f) {
        if (!f) throw new Error("no dropped issue is kept in this browser");
        return f.map(function (x) { return { path: x.path, size: x.data.length, data: x.data }; });
      });
    }
    return fetch(issueBase + "/manifest.txt")
      .then(function (r) {
        if (!r.ok) throw new Error(issueBase + "/manifest.txt: " + r.status + " " + r.statusText);
        return r.text();
      })
      .then(function (text) {
        return text.split("\n").filter(function (l) { return l.trim(); }).map(function (l) {
          var line = l.trim(), cut = line.lastIndexOf(" ");
          return { path: line.substring(0, cut), size: Number(line.substring(cut + 1)) || 0 };
        });
      });
  }

  // The issue's files into the program's file system, with a progress bar; the program starts
  // once they are all there.
  function loadIssue(module) {
    module.addRunDependency("issue");
    issueList()
      .then(function (files) {
        var total = files.reduce(function (s, f) { return s + f.size; }, 0) || 1;
        var loaded = 0;
        return Promise.all(files.map(function (f) {
          var path = cleanPath(f.path);
          if (!path) throw new Error("bad path " + f.path);
          var data = f.data ? Promise.resolve(f.data) : fetch(issueBase + "/" + path).then(function (r) {
            if (!r.ok) throw new Error(path + ": " + r.status + " " + r.statusText);
            return r.arrayBuffer();
          });
          return data.then(function (buf) {
            var full = "/issue/" + path;
            module.FS.mkdirTree(full.substring(0, full.lastIndexOf("/")));
            module.FS.writeFile(full, new Uint8Array(buf));
            loaded += f.size;
            bar.style.width = Math.min(100, 100 * loaded / total) + "%";
          });
        }));
      })
      .then(function () {
        statusText.textContent = "";
        module.removeRunDependency("issue");
      })
      .catch(function (e) { failed("The issue cannot be loaded: " + e.message); });
  }

  return {
    arguments: args,
    canvas: canvas,
    qtWeb: qtWeb,
    print: function (text) { say(text); console.log(text); },
    printErr: function (text) { say(text); console.error(text); },
    preRun: [function () {
      var FS = Module.FS;
      FS.mkdir("/snap");
      FS.mkdir("/printout");
      FS.mkdir("/issue");
      if (script !== null) FS.writeFile("/run.script", script);
      loadIssue(Module);
    }],
    onAbort: function (what) { failed("The program stopped: " + what); },
  };
})();
