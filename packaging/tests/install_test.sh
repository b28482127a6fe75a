#!/usr/bin/env bash
# Installs the build into QT_PREFIX (kept for the tests that look at the installation) and
# checks the layout, then runs the installed reader on the installed sample issue from an
# empty folder, headless, through its menu into an article and out again, and checks that the
# issue's folder is unchanged afterwards.
source "$(dirname "$0")/common.sh"
P=$QT_PREFIX
rm -rf "$P"
cmake --install "$QT_BUILD_DIR" --prefix "$P" >/dev/null

# bin holds the twelve programs and the tools, nothing else (no demo, tests or benchmarks).
expected=$(printf '%s\n' $QT_PROGRAMS $QT_TOOLS | sort)
actual=$(ls "$P/bin" | sort)
[ "$expected" = "$actual" ] || fail "bin holds: $(echo $actual)"
for program in $expected; do
    [ -x "$P/bin/$program" ] || fail "bin/$program is not executable"
    [ -s "$P/share/man/man1/$program.1.gz" ] || fail "no man page share/man/man1/$program.1.gz"
    gzip -t "$P/share/man/man1/$program.1.gz" || fail "share/man/man1/$program.1.gz is broken"
done
[ "$(ls "$P/share/man/man1" | wc -l)" -eq "$(echo "$expected" | wc -l)" ] ||
    fail "man1 holds other pages: $(ls "$P/share/man/man1")"

# The sample issue: exactly the data directory the build made.
issue=$P/share/quelltakt96/issue
[ "$(ls "$issue")" = data ] || fail "the issue folder holds $(ls "$issue")"
diff -r -x Zwischli.dat -x SVGA256.BGI "$QT_BUILD_DIR/issue/data" "$issue/data" >/dev/null ||
    fail "the installed issue differs from the built one"
[ -f "$issue/data/nk96menu.___" ] || fail "no menu file in the installed issue"

# The desktop entry starts the reader, which opens the issue installed beside it.
desktop=$P/share/applications/$QT_APP_ID.desktop
grep -qx "Exec=nk96" "$desktop" || fail "desktop entry: $(grep Exec "$desktop")"
grep -qx "Icon=$QT_APP_ID" "$desktop" || fail "desktop entry without the icon"
[ -s "$P/share/metainfo/$QT_APP_ID.metainfo.xml" ] || fail "no AppStream metadata"

# The icon in every size: square PNG files of that size.
for size in $QT_ICON_SIZES; do
    icon=$P/share/icons/hicolor/${size}x${size}/apps/$QT_APP_ID.png
    [ -f "$icon" ] || fail "no icon $icon"
    header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$icon is no PNG"
    [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] ||
        fail "$icon is not ${size}x${size}"
done

# The installed reader, started in an empty folder with no issue named, opens the installed
# sample issue: the issue stays as it was, the reader's writes go to its overlay folder, the
# current folder gets nothing.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/snap"
reader_script "$work/script.txt"
before=$(tree_state "$issue")
(cd "$work/empty" && XDG_STATE_HOME="$work/state" "$P/bin/nk96" --headless \
    --snapshots "$work/snap" --script "$work/script.txt" 2>"$work/err") ||
    fail "the installed reader ended with $?: $(cat "$work/err")"
grep -qF "opening the sample issue in $issue" "$work/err" || fail "no word of the sample issue: $(cat "$work/err")"
check_reader_run "$work/snap"
[ "$(tree_state "$issue")" = "$before" ] || fail "the reader changed the installed issue"
[ -z "$(ls -A "$work/empty")" ] || fail "the reader wrote into the current folder: $(ls -A "$work/empty")"
ls "$work"/state/quelltakt96/overlays/issue-*/data/Zwischli.dat >/dev/null ||
    fail "the reader's scratch file is not in its overlay folder"
echo "installed layout and the installed reader: fine"
