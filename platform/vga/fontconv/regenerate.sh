#!/bin/sh
# Rebuilds platform/vga/bios_fonts.cpp from the VGA console fonts of Debian's
# console-setup-linux. Needs that package installed; the build itself never does.
#   platform/vga/fontconv/regenerate.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
fonts=/usr/share/consolefonts
version=$(dpkg-query -W -f='${Version}' console-setup-linux)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Built on its own so that the rest of the tree need not configure.
${CXX:-c++} -std=c++20 -O1 -Wall -Wextra -Werror -I"$root" -o "$tmp/vga_fontconv" \
    "$here/fontconv.cpp" "$root/platform/core/cp437.cpp" "$root/platform/core/runtime.cpp"
# Preference order: the first file that has a character gives its glyph.
set14="FullGreek-VGA14 Uni1-VGA14 Uni2-VGA14 Lat15-VGA14"
set16="FullGreek-VGA16 Uni1-VGA16 Uni2-VGA16 Lat15-VGA16"
# Taken from the 8x16 set instead of the 14-row files: box drawing and blocks (the 14-row
# files place the double lines of some of them one column apart, so they would not join),
# and three characters that their tables get wrong: U+00B7 (drawn high, as the Greek ano
# teleia), U+00BC (drawn as an OE ligature) and U+207F (drawn as a copyright sign).
from16=2500-259F,00B7,00BC,207F
args14="" args16=""
for f in $set14; do zcat "$fonts/$f.psf.gz" >"$tmp/$f.psf"; args14="$args14 $tmp/$f.psf"; done
for f in $set16; do zcat "$fonts/$f.psf.gz" >"$tmp/$f.psf"; args16="$args16 $tmp/$f.psf"; done
# shellcheck disable=SC2086
"$tmp/vga_fontconv" "$here/../bios_fonts.cpp" "console-setup-linux $version" \
    --from16 "$from16" --font14 $args14 --font16 $args16
