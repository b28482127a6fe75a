#!/usr/bin/env bash
# build-web.sh [DIR [CMAKE OPTIONS...]]: the programs for the browser, built with Debian's
# emscripten into DIR (default build-web): DIR/site holds index.html, one page per program and
# the sample issue's data directory; any static server serves it
# (python3 -m http.server -d DIR/site).
# The music player's libxmp is compiled from the source Debian ships (checked against the hash
# below) and fetched once into DIR/deps; QT_XMP_SOURCE=TREE names an unpacked tree instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=${1:-build-web}
[ $# -gt 0 ] && shift
site=$dir/site
programs=(nk96 calc arith colors permutation dirlist tickscroll bouncescroll starfield Norlekt1
          Norlekt2 Norlekt3)

xmp_version=4.5.0
xmp_sha256=7847d262112d14e8442f44e5ac6ed9ddbca54c251284720b563c852b31f26e75
xmp_url=https://deb.debian.org/debian/pool/main/libx/libxmp/libxmp_$xmp_version.orig.tar.gz

bash scripts/deps.sh --web
# Emscripten's optimizer loads acorn from Debian's shared Node module folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The sample issue is made by the native tools.
[ -f build/issue/data/nk96menu.___ ] || { bash scripts/build.sh build >/dev/null; }
[ -f build/issue/data/nk96menu.___ ] || cmake --build build --target sample_issue >/dev/null

xmp=${QT_XMP_SOURCE:-$root/$dir/deps/libxmp-$xmp_version}
if [ ! -f "$xmp/src/player.c" ]; then
    [ -z "${QT_XMP_SOURCE:-}" ] || { echo "build-web: no libxmp source in $xmp" >&2; exit 1; }
    mkdir -p "$dir/deps"
    tarball=$dir/deps/libxmp_$xmp_version.orig.tar.gz
    echo "build-web: fetching libxmp $xmp_version's source from Debian"
    # The hash below vouches for the file, whichever way it came (apt's own mirror is plain
    # http when https is not let through).
    if ! curl -fsSL --retry 3 -o "$tarball.part" "$xmp_url" &&
        ! curl -fsSL --retry 3 -o "$tarball.part" "${xmp_url/https:/http:}"; then
        echo "build-web: cannot fetch $xmp_url; QT_XMP_SOURCE=TREE names a copy" >&2
        exit 1
    fi
    if ! echo "$xmp_sha256  $tarball.part" | sha256sum -c --quiet -; then
        echo "build-web: $xmp_url is not the source this build expects" >&2
        rm -f "$tarball.part"
        exit 1
    fi
    mv "$tarball.part" "$tarball"
    tar xzf "$tarball" -C "$dir/deps"
fi

[ -f "$dir/build.ninja" ] ||
    emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S . -B "$dir" -DQT_XMP_SOURCE="$xmp" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${programs[@]}"

rm -rf "$site"
mkdir -p "$site/issue"
cp -r build/issue/data "$site/issue/"
# The files the page loads before the program starts: path and size, one a line.
(cd "$site/issue" && find data -type f | sort | while read -r f; do
    echo "$f $(stat -c %s "$f")"; done) > "$site/issue/manifest.txt"
cp host/web/page/qt_web.js host/web/page/qt_web.css "$site/"

# What the index says of each program: the first line of its --help, HTML-escaped.
about() {
    local exe help
    exe=$(find build/reader build/examples -maxdepth 2 -type f -name "$1" -print -quit)
    [ -n "$exe" ] || return 0
    help=$("$exe" --help 2>/dev/null || true)
    sed -e 's/^[^ ]* - //' -e 's/ (FOLDER:.*)$//' -e 's/&/\&amp;/g' -e 's/</\&lt;/g' \
        -e 's/>/\&gt;/g' <<<"${help%%$'\n'*}"
}
entries=
for p in "${programs[@]}"; do
    js=$(find "$dir" -name "$p.js" -not -path "*/CMakeFiles/*" | head -1)
    wasm=${js%.js}.wasm
    cp "$js" "$wasm" "$site/"
    sed -e "s/@PROGRAM@/$p/g" host/web/page/program.html > "$site/$p.html"
    entries+="      <li><a href=\"$p.html\">$p</a>: $(about "$p")</li>\n"
done
sed -e "s|@ENTRIES@|${entries//&/\\&}|" host/web/page/index.html | sed -e 's/\\n/\n/g' > "$site/index.html"

size=$(cd "$site" && cat nk96.html qt_web.js qt_web.css nk96.js nk96.wasm | gzip -9 | wc -c)
data=$(cd "$site" && tar cf - issue | gzip -9 | wc -c)
echo "build-web: $site (reader page $((size / 1024)) KiB gzip, issue data $((data / 1024)) KiB gzip)"
