#!/usr/bin/env bash
# Checks Ferrulo's desktop integration and its Debian package:
#   scripts/check-package.sh [BUILD_DIR]
# validates the desktop entry, the AppStream metainfo and the man pages, builds the package from BUILD_DIR
# (default build, as scripts/test.sh leaves it), and checks the package's file list, its declared dependencies
# and that its programs answer. It installs nothing on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
app_id=com.kolvera.Ferrulo

fail() {
    echo "check-package: $*" >&2
    exit 1
}

echo "=== Validating the desktop entry and the metainfo"
desktop-file-validate "packaging/$app_id.desktop"
appstreamcli validate --no-net --pedantic "packaging/$app_id.metainfo.xml"

# The entry, the metainfo and the installed icon agree on the names the desktop looks them up by.
[ "$(sed -n 's/^Icon=//p' "packaging/$app_id.desktop")" = "$app_id" ] || fail "the desktop entry's icon is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "packaging/$app_id.metainfo.xml" ||
    fail "the metainfo does not launch $app_id.desktop"

echo "=== Checking the man pages"
for page in packaging/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done

echo "=== Building the package from $dir"
deb=$(scripts/build-package.sh "$dir")
echo "$deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "=== Checking the file list"
icon_sizes="16 22 24 32 48 64 128 256"
{
    echo "usr/bin/ferrulo"
    echo "usr/bin/ferrulo-cli"
    echo "usr/share/applications/$app_id.desktop"
    echo "usr/share/metainfo/$app_id.metainfo.xml"
    echo "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    for size in $icon_sizes; do echo "usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"; done
    echo "usr/share/man/man1/ferrulo.1.gz"
    echo "usr/share/man/man1/ferrulo-cli.1.gz"
    echo "usr/share/doc/ferrulo/README.md"
    echo "usr/share/doc/ferrulo/copyright"
    echo "usr/share/doc/ferrulo/changelog.gz"
    for page in docs/*.png docs/*.md; do echo "usr/share/doc/ferrulo/$page"; done
    for page in docs/guide/*.html docs/guide/*.css docs/guide/*.png; do
        echo "usr/share/doc/ferrulo/guide/${page#docs/guide/}"
    done
} | sort >"$work/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/actual"
if ! diff -u "$work/expected" "$work/actual"; then
    fail "the package's files differ from the expected list (- expected, + in the package)"
fi

echo "=== Checking the declared dependencies"
[ "$(dpkg-deb -f "$deb" Package)" = ferrulo ] || fail "the package is not named ferrulo"
version=$(sed -n 's/^project(Ferrulo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/ //g' | sort -u)
# Worked out from the binaries (the Qt libraries, the C++ runtime), plus the icon themes named by hand.
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 adwaita-icon-theme hicolor-icon-theme; do
    grep -qxF "$needed" <<<"$names" || fail "Depends lacks $needed"
done
# Every dependency is a package this Debian release knows, so apt can install the package.
for package in $names; do
    apt-cache show "$package" >/dev/null 2>&1 || fail "Depends names $package, which apt does not know"
done
apt-get install --simulate -qq "$deb" >/dev/null || fail "apt cannot install $deb"

echo "=== Running the packaged programs"
dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin
"$bin/ferrulo-cli" --version | grep -qx "ferrulo-cli (Ferrulo) $version" || fail "ferrulo-cli --version"
"$bin/ferrulo-cli" --help | grep -q '^Usage: ferrulo-cli scan' || fail "ferrulo-cli --help"
# Without a display: --version must answer all the same.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/ferrulo" --version | grep -qx "ferrulo (Ferrulo) $version" ||
    fail "ferrulo --version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/ferrulo" --help | grep -q '^Usage: ' || fail "ferrulo --help"
mkdir -p "$work/tree/a" "$work/tree/b"
echo one >"$work/tree/a/same.txt"
echo two >"$work/tree/b/same.txt"
"$bin/ferrulo-cli" scan --json "$work/tree" >"$work/report.json" || fail "ferrulo-cli scan failed"
grep -q 'same.txt' "$work/report.json" || fail "ferrulo-cli scan did not report the duplicate"
# The desktop entry's command line, as a launcher runs it, shows the main window (and quits once it is shown).
read -r -a command <<<"$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/$app_id.desktop")"
# Without a session bus of its own: a Ferrulo open on this desktop would be brought forward instead.
HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen FERRULO_QUIT_AFTER_SHOW=1 \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus" \
    PATH="$bin:$PATH" timeout 120 "${command[@]}" | grep -q '^main window shown' ||
    fail "the desktop entry's command did not show the window"
HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen \
    "$bin/ferrulo" --snapshot "$work/window.png" --size 800x600 || fail "the packaged ferrulo did not start"
[ -s "$work/window.png" ] || fail "the packaged ferrulo drew no window"

echo "Package checks passed: $deb"
