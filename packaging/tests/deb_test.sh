#!/usr/bin/env bash
# The Debian package: cpack makes it from the build; its control fields name the libraries and
# the fonts it needs, it holds the installation under /usr, its reader runs on its issue, and
# apt (simulating) can install it on this machine with the packages it depends on.
source "$(dirname "$0")/common.sh"
command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || skip "cpack or dpkg-deb is missing"
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is missing (Debian package dpkg-dev)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$QT_BUILD_DIR" && cpack -G DEB -B "$work/out" >"$work/cpack.log") ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(echo "$work"/out/quelltakt96_*.deb)
[ -f "$deb" ] || fail "no package: $(ls "$work/out")"

[ "$(dpkg-deb -f "$deb" Package)" = quelltakt96 ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for needed in libc6 libstdc++6 libsdl2-2.0-0 libxmp4 libpng16-16 zlib1g libfreetype6 fonts-dejavu-core; do
    grep -qxF "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done

dpkg-deb -x "$deb" "$work/root"
for program in $QT_PROGRAMS $QT_TOOLS; do
    [ -x "$work/root/usr/bin/$program" ] || fail "no /usr/bin/$program"
    [ -f "$work/root/usr/share/man/man1/$program.1.gz" ] || fail "no man page of $program"
done
[ "$(ls "$work/root/usr/bin" | wc -l)" -eq "$(echo $QT_PROGRAMS $QT_TOOLS | wc -w)" ] ||
    fail "/usr/bin holds more: $(ls "$work/root/usr/bin")"
grep -qx 'Exec=nk96' "$work/root/usr/share/applications/$QT_APP_ID.desktop" ||
    fail "the desktop entry's Exec"
[ -f "$work/root/usr/share/metainfo/$QT_APP_ID.metainfo.xml" ] || fail "no AppStream metadata"
[ -f "$work/root/usr/share/icons/hicolor/256x256/apps/$QT_APP_ID.png" ] || fail "no icon"

# The packaged reader finds the packaged issue beside it.
mkdir "$work/snap" "$work/empty"
reader_script "$work/script.txt"
(cd "$work/empty" && XDG_STATE_HOME="$work/state" "$work/root/usr/bin/nk96" --headless \
    --snapshots "$work/snap" --script "$work/script.txt" >/dev/null 2>"$work/err") ||
    fail "the packaged reader ended with $?: $(cat "$work/err")"
check_reader_run "$work/snap"

if command -v apt-get >/dev/null; then
    apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; fail "apt cannot install the package"; }
fi
echo "the Debian package: fine ($(basename "$deb"), Depends: $depends)"
