#!/usr/bin/env bash
# Builds the Debian package in the build folder, unpacks it and checks what it holds: the
# file list, the menu entry, the AppStream metadata, the icons, the dependencies, and what
# lintian says: no error or warning that the package's overrides do not argue.
# Usage: check_deb.sh BUILD_DIR VERSION [CMAKE]
set -euo pipefail
build=$1
version=$2
cmake=${3:-cmake}

for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian hardening-check; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (bash scripts/setup installs it)"
        exit 77
    fi
done

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cmake" --build "$build" --target package >"$build/package.log" 2>&1 || {
    cat "$build/package.log" >&2
    fail "the package target failed"
}
deb="$build/qova_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no $deb"

root=$(mktemp -d /tmp/qova-deb-XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

id=org.qova.Qovaa
expected=(
    ./usr/bin/qova-service
    ./usr/bin/qovaa
    ./usr/bin/qovainst
    ./usr/lib/qova/qova-sound
    ./usr/share/applications/$id.desktop
    ./usr/share/icons/hicolor/128x128/apps/$id.png
    ./usr/share/icons/hicolor/16x16/apps/$id.png
    ./usr/share/icons/hicolor/256x256/apps/$id.png
    ./usr/share/icons/hicolor/32x32/apps/$id.png
    ./usr/share/icons/hicolor/48x48/apps/$id.png
    ./usr/share/icons/hicolor/64x64/apps/$id.png
    ./usr/share/doc/qova/changelog.gz
    ./usr/share/doc/qova/copyright
    ./usr/share/man/man1/qova-service.1.gz
    ./usr/share/man/man1/qovaa.1.gz
    ./usr/share/man/man1/qovainst.1.gz
    ./usr/share/metainfo/$id.metainfo.xml
    ./usr/share/qova/Notify.wav
    ./usr/share/qova/Qova2.ico
    ./usr/share/qova/zqhlpv.dat
    ./usr/share/qova/zqlngv.dat
)
actual=$(cd "$root" && find . -type f | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ "$actual" != "$wanted" ]]; then
    diff <(echo "$wanted") <(echo "$actual") >&2 || true
    fail "the package's files differ from the list (< wanted, > found)"
fi

for p in bin/qovaa bin/qovainst bin/qova-service lib/qova/qova-sound; do
    [[ -x "$root/usr/$p" ]] || fail "/usr/$p is not executable"
done
for f in zqlngv.dat zqhlpv.dat Notify.wav Qova2.ico; do
    cmp -s "$root/usr/share/qova/$f" "$build/bin/$f" || fail "/usr/share/qova/$f differs from the build's"
done

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "the entry names another icon"
# The desktop ties the client's windows (app id $id, window class qovaa), its start-up notice
# and its notifications to the entry.
for line in StartupNotify=true StartupWMClass=qovaa X-GNOME-UsesNotifications=true; do
    grep -qx "$line" "$root/usr/share/applications/$id.desktop" || fail "the entry lacks $line"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"
# What a software centre shows: screenshots, the home page and bug tracker, the release notes
# of this version, and the content rating with the chat and the contact data sent.
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
for part in '<screenshot type="default">' '<url type="homepage">' '<url type="bugtracker">' \
    "<release version=\"$version\"" '<content_attribute id="social-chat">intense' \
    '<content_attribute id="social-info">intense'; do
    grep -qF "$part" "$metainfo" || fail "the metadata lacks $part"
done
for lang in nl de fr; do
    grep -q "xml:lang=\"$lang\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
        fail "the metadata has no $lang text"
done

# Each PNG is as large as the folder it sits in says (width and height from its header).
for size in 16 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [[ "$w $h" == "$size $size" ]] || fail "$png is ${w}x$h"
done

[[ $(dpkg-deb -f "$deb" Package) == qova ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $(dpkg-deb -f "$deb" Recommends) == *qt6-wayland* ]] || fail "Recommends lacks qt6-wayland"
for lib in libqt6widgets6 libsqlite3-0; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib (from the shared libraries): $depends"
done
# The client's HTTP is its own small transport on a socket: no HTTP library with its TLS,
# compression, Kerberos, LDAP and SSH libraries (the service alone links cpp-httplib).
[[ "$depends" != *libcurl* ]] || fail "the package depends on libcurl: $depends"
if readelf -d "$root/usr/bin/qovaa" | grep -q 'NEEDED.*httplib'; then
    fail "qovaa links cpp-httplib"
fi
for p in qovaa qovainst qova-service; do
    if readelf -d "$root/usr/bin/$p" | grep -q 'NEEDED.*libcurl'; then
        fail "$p links libcurl"
    fi
done
# The sound goes to the desktop's sound server through the player alone, with the PulseAudio
# client library (PipeWire serves it too): no media framework in the package.
for p in bin/qovaa bin/qovainst bin/qova-service lib/qova/qova-sound; do
    if readelf -d "$root/usr/$p" | grep -q 'NEEDED.*Multimedia'; then
        fail "/usr/$p links Qt Multimedia"
    fi
done
[[ "$depends" != *multimedia* ]] || fail "the package depends on Qt Multimedia: $depends"
if readelf -d "$root/usr/bin/qovaa" | grep -q 'NEEDED.*libpulse'; then
    fail "qovaa links the sound server's library itself"
fi
readelf -d "$root/usr/lib/qova/qova-sound" | grep -q 'NEEDED.*libpulse-simple' ||
    fail "the sound player does not link libpulse-simple"
[[ "$depends" == *libpulse0* ]] || fail "Depends lacks libpulse0: $depends"

# Every program is built with Debian's hardening flags (cmake/build_flags.cmake). Control
# flow integrity is not asked: the program is marked only when every object linked into it is,
# and Debian 12's own start files (crti.o, crtbeginS.o) carry no marks; the program's own
# code is compiled with -fcf-protection all the same.
for p in bin/qovaa bin/qovainst bin/qova-service lib/qova/qova-sound; do
    hardening-check --nocfprotection "$root/usr/$p" >"$build/hardening.log" 2>&1 || {
        cat "$build/hardening.log" >&2
        fail "/usr/$p lacks hardening"
    }
done

# The command line is answered without a display.
for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/qovaa" "$option") ||
        fail "qovaa $option without a display ended with $?"
    [[ -n "$out" ]] || fail "qovaa $option printed nothing"
done
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/qovaa" --version) == "qovaa $version" ]] ||
    fail "qovaa --version does not name $version"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/qovaa" >/dev/null 2>&1 ||
    status=$?
[[ $status == 1 ]] || fail "qovaa without a display ended with $status, not 1"

# The manual pages name every option their program knows (lintian reads them for groff).
for option in --uninstall --purge --yes --help; do
    zgrep -q -- "${option//-/\\\\-}" "$root/usr/share/man/man1/qovainst.1.gz" ||
        fail "qovainst.1 does not name $option"
done
for option in --help --version; do
    zgrep -q -- "${option//-/\\\\-}" "$root/usr/share/man/man1/qovaa.1.gz" ||
        fail "qovaa.1 does not name $option"
done
for option in --port --db --simulate --bind; do
    zgrep -q -- "${option//-/\\\\-}" "$root/usr/share/man/man1/qova-service.1.gz" ||
        fail "qova-service.1 does not name $option"
done

# Every override the package carries says why, in a comment right above it; lintian then
# reports no error or warning that is not overridden.
overrides="$root/usr/share/lintian/overrides/qova"
if [[ -e "$overrides" ]]; then
    awk '/^[[:space:]]*$/ {argued=0; next}
         /^#/ {argued=1; next}
         !argued {print "unargued override: " $0; bad=1}
         END {exit bad}' "$overrides" >&2 || fail "an override without its reason"
fi
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$build/lintian.log" 2>&1; then
    cat "$build/lintian.log" >&2
    fail "lintian reports errors or warnings"
fi
cat "$build/lintian.log"
echo "OK: $deb"
