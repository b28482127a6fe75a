# Helpers of the packaging tests. The tests get QT_BUILD_DIR, QT_SOURCE_DIR, QT_PREFIX (the
# temporary installation), QT_APP_ID, QT_PROGRAMS, QT_TOOLS and QT_ICON_SIZES from CTest.
set -euo pipefail
: "${QT_BUILD_DIR:?}" "${QT_PREFIX:?}" "${QT_APP_ID:?}" "${QT_PROGRAMS:?}" "${QT_TOOLS:?}"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Ends the test as skipped (CTest's SKIP_RETURN_CODE), saying why.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

# Every entry below a folder with its type, mode, size and content hash: equal lists mean an
# unchanged folder.
tree_state() {
    (cd "$1" && find . -printf '%y %m %s %p\n' | sort && find . -type f -exec sha256sum {} + | sort)
}

# A script that takes the reader from its start to the first panel, opens the first entry's
# first article (snapshot "article"), and leaves it, the panel and the reader.
reader_script() {
    printf '%s\n' "wait 500" "idle" "key Enter" "idle" "key Enter" "idle" "snapshot root" \
        "key a" "idle" "key a" "idle" "snapshot article" \
        "key Esc" "idle" "key Esc" "idle" "key Esc" "idle" >"$1"
}

# Checks what a run of reader_script left in the snapshot folder $1.
check_reader_run() {
    [ -f "$1/root.vga" ] && [ -f "$1/article.vga" ] || fail "no snapshots of the menu and article"
    ! cmp -s "$1/root.vga" "$1/article.vga" || fail "the article did not open"
    grep -q "Quelltakt ist FREEWARE" "$1/exit.txt" || fail "the reader did not end with its closing text"
}
