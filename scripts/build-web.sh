#!/usr/bin/env bash
# build-web.sh [DIR]: the programs for the browser, built with Debian's emscripten into DIR
# (default build-web): DIR/site holds index.html, one page per program and the sample issue's
# data directory; any static server serves it (python3 -m http.server -d DIR/site).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=${1:-build-web}
site=$dir/site
programs=(nk96 calc arith colors permutation dirlist tickscroll bouncescroll starfield Norlekt1
          Norlekt2 Norlekt3)

need=()
command -v emcmake >/dev/null || need+=(emscripten)
[ -d /usr/share/nodejs/acorn ] || need+=(node-acorn)
if [ ${#need[@]} -gt 0 ]; then
    echo "build-web: installing ${need[*]}"
    if [ "$(id -u)" = 0 ]; then apt-get install -y -q "${need[@]}" >/dev/null
    else sudo apt-get install -y -q "${need[@]}" >/dev/null; fi
fi
# Emscripten's optimizer loads acorn from Debian's shared Node module folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The sample issue is made by the native tools.
[ -f build/issue/data/nk96menu.___ ] || { bash scripts/build.sh build >/dev/null; }
[ -f build/issue/data/nk96menu.___ ] || cmake --build build --target sample_issue >/dev/null

[ -f "$dir/build.ninja" ] ||
    emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${programs[@]}"

rm -rf "$site"
mkdir -p "$site/issue"
cp -r build/issue/data "$site/issue/"
# The files the page loads before the program starts: path and size, one a line.
(cd "$site/issue" && find data -type f | sort | while read -r f; do
    echo "$f $(stat -c %s "$f")"; done) > "$site/issue/manifest.txt"
cp host/web/page/qt_web.js host/web/page/qt_web.css "$site/"

entries=
for p in "${programs[@]}"; do
    js=$(find "$dir" -name "$p.js" -not -path "*/CMakeFiles/*" | head -1)
    wasm=${js%.js}.wasm
    cp "$js" "$wasm" "$site/"
    sed -e "s/@PROGRAM@/$p/g" host/web/page/program.html > "$site/$p.html"
    entries+="      <li><a href=\"$p.html\">$p</a></li>\n"
done
sed -e "s|@ENTRIES@|$entries|" host/web/page/index.html | sed -e 's/\\n/\n/g' > "$site/index.html"

size=$(cd "$site" && cat nk96.html qt_web.js qt_web.css nk96.js nk96.wasm | gzip -9 | wc -c)
data=$(cd "$site" && tar cf - issue | gzip -9 | wc -c)
echo "build-web: $site (reader page $((size / 1024)) KiB gzip, issue data $((data / 1024)) KiB gzip)"
