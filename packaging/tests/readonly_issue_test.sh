#!/usr/bin/env bash
# The installed reader as an unprivileged user (nobody) on a read-only copy of the installed
# issue: it runs through its menu into an article; its writes go to the overlay folder under
# that user's ~/.local/state. A second run works on top of what the first left there, and
# dirlist, run the same way, lists the overlay's files together with the issue's. Root is
# needed to switch users (and root itself would ignore the folder's permissions).
source "$(dirname "$0")/common.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root to run the reader as an unprivileged user"
command -v setpriv >/dev/null || skip "setpriv is missing (Debian package util-linux)"
getent passwd nobody >/dev/null && getent group nogroup >/dev/null ||
    skip "no user nobody or group nogroup"
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$home" PATH=/usr/bin:/bin "$@"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
home=$work/home
mkdir -p "$home/snap1" "$home/snap2"
chown -R nobody:nogroup "$home"
as_nobody test -x "$QT_PREFIX/bin/nk96" ||
    skip "nobody cannot reach $QT_PREFIX/bin/nk96 (a folder on the way is closed to others)"
cp -r "$QT_PREFIX/share/quelltakt96/issue" "$work/issue"
chmod -R a-w "$work/issue"
as_nobody test ! -w "$work/issue/data" || fail "the issue copy is writable for nobody"
reader_script "$work/script.txt"
before=$(tree_state "$work/issue")

for run in 1 2; do
    as_nobody "$QT_PREFIX/bin/nk96" --headless --drive-c "$work/issue" --snapshots "$home/snap$run" \
        --script "$work/script.txt" >/dev/null || fail "run $run of the reader ended with $?"
    check_reader_run "$home/snap$run"
done
[ "$(tree_state "$work/issue")" = "$before" ] || fail "the reader changed the issue"
overlay=$(echo "$home"/.local/state/quelltakt96/overlays/issue-*)
[ -d "$overlay" ] || fail "no overlay folder under nobody's ~/.local/state"
[ "$(stat -c %U "$overlay/data/Zwischli.dat")" = nobody ] || fail "no scratch file of nobody's"

# dirlist on the same drive: the listing of C:\DATA\ shows the overlay's scratch file and the
# issue's own files; its own C:\DIR.TXT goes to the overlay as well.
listing=$(printf 'C:\\DATA\\\n*.*\nN\n' | as_nobody "$QT_PREFIX/bin/dirlist" --drive-c "$work/issue") ||
    fail "dirlist ended with $?"
grep -q "^ZWISCHLI DAT" <<<"$listing" || fail "dirlist does not list the overlay's file: $listing"
grep -q "^NK96MENU ___" <<<"$listing" || fail "dirlist does not list the issue's files: $listing"
[ -f "$overlay/DIR.TXT" ] || fail "dirlist's listing is not in the overlay"
[ "$(tree_state "$work/issue")" = "$before" ] || fail "dirlist changed the issue"
echo "the reader and dirlist on a read-only issue as nobody: fine"
