#!/usr/bin/env bash
# Installs what is missing, builds, runs every test plainly (the browser build's pages in
# headless Chromium among them) and under ASan + UBSan, then builds the Release configuration
# that users and packagers build, runs the packaging tests there (install layout, validators,
# the reader on a read-only issue, the .deb) as its smoke run. Warnings are errors in all four
# builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --web --browser
bash scripts/build.sh build -DQT_WERROR=ON
bash scripts/build-web.sh build-web -DQT_WERROR=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/build.sh build-san -DQT_WERROR=ON -DQT_SANITIZE=ON
# The browser's pages are the web build's test; once is enough.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-san --output-on-failure -j "$(nproc)" -LE web
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DQT_WERROR=ON
ctest --test-dir build-release --output-on-failure -j "$(nproc)" -L package
