#!/usr/bin/env bash
# The validators of the freedesktop formats on the installation: desktop-file-validate on the
# desktop entry (desktop), appstreamcli on the metadata and the installed tree (appstream).
source "$(dirname "$0")/common.sh"
case ${1:-} in
    desktop)
        command -v desktop-file-validate >/dev/null ||
            skip "desktop-file-validate is missing (Debian package desktop-file-utils)"
        desktop-file-validate "$QT_PREFIX/share/applications/$QT_APP_ID.desktop"
        ;;
    appstream)
        command -v appstreamcli >/dev/null || skip "appstreamcli is missing (Debian package appstream)"
        appstreamcli validate --no-net "$QT_PREFIX/share/metainfo/$QT_APP_ID.metainfo.xml"
        appstreamcli validate-tree --no-net "$QT_PREFIX"
        ;;
    *) fail "usage: validate_test.sh desktop|appstream" ;;
esac
