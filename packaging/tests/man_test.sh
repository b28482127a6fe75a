#!/usr/bin/env bash
# The man pages (arguments PAGE=PROGRAM): each is clean roff (groff warns about nothing), has
# the sections a user looks for, and names every option its program's --help lists.
source "$(dirname "$0")/common.sh"
command -v groff >/dev/null || skip "groff is missing (Debian package groff-base)"
status=0
for arg in "$@"; do
    page=${arg%%=*}
    program=${arg#*=}
    name=$(basename "$page" .1)
    warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1 || echo "groff failed")
    [ -z "$warnings" ] || { echo "$name: $warnings"; status=1; }
    ! grep -n '@[A-Z_]*@' "$page" || { echo "$name: a part was not put in"; status=1; }
    sections="NAME SYNOPSIS DESCRIPTION OPTIONS EXIT.STATUS SEE.ALSO"
    case " $QT_PROGRAMS " in *" $name "*) sections="$sections KEYS SCRIPTS FILES ENVIRONMENT" ;; esac
    for section in $sections; do
        grep -qE "^\.SH \"?${section}\"?$" "$page" || { echo "$name: no section ${section/./ }"; status=1; }
    done
    for option in $("$program" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
        grep -qF -- "${option//-/\\-}" "$page" ||
            { echo "$name: $option (in its --help) is missing"; status=1; }
    done
done
exit $status
