#!/usr/bin/env bash
# Installs what is missing, builds, and starts the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
echo "The reader is not built yet; the platform demo runs instead." >&2
exec build/platform/demo/qt-demo "$@"
