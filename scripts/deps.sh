#!/usr/bin/env bash
# deps.sh [--web] [--browser]: installs the Debian packages the build needs, only those that are
# missing; --web also those of the browser build (emscripten), --browser the browser that tests
# its pages (Chromium).
set -euo pipefail
# The last line: what the packaging tests use (validators of the desktop entry and the AppStream
# metadata, the man page check, dpkg-shlibdeps for the .deb, setpriv for the read-only run).
pkgs=(cmake ninja-build g++ clang clang-format pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libsdl2-dev libxmp-dev zlib1g-dev libpng-dev libfreetype-dev fonts-dejavu-core
      libcairo2-dev libfontconfig-dev poppler-utils
      desktop-file-utils appstream groff-base dpkg-dev util-linux)
# The web build (its optimizer loads acorn from Debian's Node modules; libxmp's source is
# fetched from Debian's archive) and the browser its tests drive.
for a in "$@"; do
    case $a in
        --web) pkgs+=(emscripten node-acorn curl ca-certificates) ;;
        --browser) pkgs+=(chromium) ;;
        *) echo "deps.sh: unknown option $a" >&2; exit 1 ;;
    esac
done
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
