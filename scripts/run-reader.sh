#!/usr/bin/env bash
# Installs what is missing, builds, and starts the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
# The build makes the sample issue in build/issue/data; the reader starts in build/issue.
nk96=$(find build -path build/issue -prune -o -type f -name nk96 -perm -u+x -print | head -n 1)
[ -n "$nk96" ] && exec "$nk96" --drive-c build/issue "$@"
echo "The reader is not built yet; the platform demo runs instead." >&2
exec build/demo/qt-demo "$@"
