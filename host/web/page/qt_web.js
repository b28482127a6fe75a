// The page's half of the web host: the Emscripten module's settings, the issue's files loaded
// into the program's file system before it starts, DOM events queued for the program (which
// takes them in web_host.cpp), and the canvas the program's frames are drawn on.
//
// Page parameters: ?issue=URL a folder with another issue (its manifest.txt and data/),
// ?script=TEXT a script of input events played as with --script.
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
  var args = ["--snapshots", "/snap"];
  if (script !== null) args.push("--script", "/run.script");
  if (QT_PROGRAM === "nk96") args.push("/issue");
  else args.push("--drive-c", "/issue");

  var qtWeb = {
    events: [],
    waker: null,  // set while the program sleeps: wakes it
    firstFrameAt: 0,  // performance.now() of the first picture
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
    },
    notice: function (text) {
      noticeBox.textContent = text;
      clearTimeout(qtWeb.noticeTimer);
      qtWeb.noticeTimer = setTimeout(function () { noticeBox.textContent = ""; }, 4000);
    },
  };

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

  // The issue's files into the program's file system, with a progress bar; the program starts
  // once they are all there.
  function loadIssue(module) {
    module.addRunDependency("issue");
    fetch(issueBase + "/manifest.txt")
      .then(function (r) {
        if (!r.ok) throw new Error(issueBase + "/manifest.txt: " + r.status + " " + r.statusText);
        return r.text();
      })
      .then(function (text) {
        var files = text.split("\n").filter(function (l) { return l.trim(); }).map(function (l) {
          var parts = l.trim().split(" ");
          return { path: parts[0], size: Number(parts[1]) || 0 };
        });
        var total = files.reduce(function (s, f) { return s + f.size; }, 0) || 1;
        var loaded = 0;
        return Promise.all(files.map(function (f) {
          if (f.path.indexOf("..") >= 0 || f.path[0] === "/") throw new Error("bad path " + f.path);
          return fetch(issueBase + "/" + f.path).then(function (r) {
            if (!r.ok) throw new Error(f.path + ": " + r.status + " " + r.statusText);
            return r.arrayBuffer();
          }).then(function (buf) {
            var full = "/issue/" + f.path;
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
      FS.mkdir("/issue");
      if (script !== null) FS.writeFile("/run.script", script);
      loadIssue(Module);
    }],
    onAbort: function (what) { failed("The program stopped: " + what); },
  };
})();
