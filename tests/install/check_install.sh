#!/usr/bin/env bash
# A Release build, its installed tree and its Debian package, checked without
# installing anything on this machine: everything goes into a temporary folder.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR (the Release build goes inside BUILD_DIR)
set -euo pipefail

BUILD="$1"
TEST_BUILD="$1"
SOURCE="$2"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-install.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/prefix"
FAILURES=0

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# Files every copy of the program brings, relative to its prefix.
APP_ID=io.github.quillmere.Quillmere
RUNTIME_FILES=(
  bin/quillmere
  share/applications/$APP_ID.desktop
  share/metainfo/$APP_ID.metainfo.xml
  share/icons/hicolor/24x24/apps/quillmere.png
  share/icons/hicolor/scalable/apps/quillmere.svg
  share/man/man1/quillmere.1.gz
  share/doc/quillmere/copyright
  share/doc/quillmere/changelog.gz
)

# check_compressed FILE: gzip data as `gzip -9n` writes it: whole, and
# without the name and time stamp that make two builds' bytes differ.
check_compressed() {
  gzip -t "$1" || fail "$1 is not whole gzip data"
  # The header's flags (byte 3) and time (bytes 4 to 7): no name, no time.
  [ "$(od -An -tx1 -j3 -N5 "$1" | tr -d ' \n')" = 0000000000 ] || fail "$1 carries a name or a time stamp"
}

# Built again as a packager builds it: Release, our warnings not errors, no
# tests. Kept beside the test build, so that a second run only relinks.
echo "== a Release build"
RELEASE="$BUILD/release-package"
launcher="$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")"
if ! { cmake -S "$SOURCE" --preset release -B "$RELEASE" \
  ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} && cmake --build "$RELEASE" --parallel 2; } \
  >"$WORK/release.log" 2>&1; then
  tail -n 60 "$WORK/release.log" >&2
  echo "FAIL: the Release configuration does not build" >&2
  exit 1
fi
BUILD="$RELEASE"

echo "== cmake --install into a temporary prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log"
for f in "${RUNTIME_FILES[@]}"; do
  [ -f "$PREFIX/$f" ] || fail "not installed: $f"
done
[ -x "$PREFIX/bin/quillmere" ] || fail "bin/quillmere is not executable"
desktop="$PREFIX/share/applications/$APP_ID.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=quillmere %f' "$desktop" || fail "the desktop entry does not pass a file"
grep -q '^MimeType=.*text/plain;' "$desktop" || fail "text/plain missing"
# The 24 x 24 icon must really be one: a theme folder with the wrong size is ignored or scaled.
if command -v identify >/dev/null; then
  size="$(identify -format '%wx%h' "$PREFIX/share/icons/hicolor/24x24/apps/quillmere.png")"
  [ "$size" = 24x24 ] || fail "the 24x24 icon is $size"
fi
grep -q '<svg' "$PREFIX/share/icons/hicolor/scalable/apps/quillmere.svg" || fail "the scalable icon is not SVG"
program_version="$("$PREFIX/bin/quillmere" --version | sed -n 's/^Quillmere //p')"

# What a software centre reads: valid offline, naming the desktop entry
# installed beside it and this version as its latest release.
metainfo="$PREFIX/share/metainfo/$APP_ID.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo" || fail "the AppStream metadata does not validate"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
  fail "the AppStream metadata does not launch $APP_ID.desktop"
release="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n1)"
[ "$release" = "$program_version" ] || fail "the latest release in the AppStream metadata is '$release', the program is $program_version"

# The manual page: free of formatting warnings, of this version, and naming
# every option the program's own --help lists.
man_page="$PREFIX/share/man/man1/quillmere.1.gz"
check_compressed "$man_page"
man_warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man_page" 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "the manual page formats with warnings: $man_warnings"
man_text="$(MANWIDTH=200 man -l "$man_page" 2>/dev/null | col -b)"
grep -q "Quillmere $program_version" <<<"$man_text" || fail "the manual page is not of version $program_version"
for option in $("$PREFIX/bin/quillmere" --help | sed -n 's/^ *\(--[a-z-]*\).*/\1/p') --; do
  grep -qE -e "^ +$option( |\$)" <<<"$man_text" || fail "the manual page has no entry for $option"
done
for word in XDG_CONFIG_HOME Options.ini; do
  grep -q "$word" <<<"$man_text" || fail "the manual page does not mention $word"
done

# The licence: the Debian copyright file carries the text of LICENSE, and
# the changelog's latest entry is this version's.
copyright="$PREFIX/share/doc/quillmere/copyright"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the Debian copyright format"
# LICENSE from "Permission" on, against the copyright's licence paragraph
# (its lines indented, a lone "." for an empty line).
sed -n '/^Permission/,$p' "$SOURCE/LICENSE" >"$WORK/license-text"
sed -n '/^License: Expat$/,$p' "$copyright" | sed -n '/^ Permission/,$p' | sed 's/^ \.$//; s/^ //' >"$WORK/copyright-text"
cmp -s "$WORK/license-text" "$WORK/copyright-text" || fail "the copyright file's licence is not the text of LICENSE"
holder="$(sed -n 's/^Copyright (c) //p' "$SOURCE/LICENSE")"
grep -qx "Copyright: $holder" "$copyright" || fail "the copyright file does not name '$holder'"
changelog="$PREFIX/share/doc/quillmere/changelog.gz"
check_compressed "$changelog"
zcat "$changelog" | cmp -s - "$SOURCE/CHANGELOG" || fail "changelog.gz is not CHANGELOG"
latest="$(dpkg-parsechangelog -l "$SOURCE/CHANGELOG" -S Version)"
[ "$latest" = "$program_version" ] || fail "the latest CHANGELOG entry is $latest, the program is $program_version"
# The library's users get the licence with its CMake package.
cmp -s "$PREFIX/share/doc/orvane/LICENSE" "$SOURCE/LICENSE" || fail "share/doc/orvane/LICENSE is not LICENSE"

[ -f "$PREFIX/lib/cmake/Orvane/OrvaneConfig.cmake" ] || fail "no OrvaneConfig.cmake"
[ -f "$PREFIX/include/orvane/Orvane.h" ] || fail "no Orvane.h"
[ -f "$PREFIX/include/orvane/QtAdapter.h" ] || fail "no QtAdapter.h"
# Programs write <orvane/X.h>: only that folder lands under the include root.
[ "$(ls -A "$PREFIX/include")" = orvane ] || fail "beside orvane/ in include/: $(ls -A "$PREFIX/include")"
# The package files must not point back into the build or source tree.
if grep -rlF -e "$TEST_BUILD" -e "$SOURCE" "$PREFIX/lib/cmake"; then
  fail "the installed tree names the build or source folder"
fi

# Everything a program needs, and nothing of the editor: the documented
# install for a program's own prefix. The consumer and the examples below
# build against it alone.
echo "== cmake --install --component Development into a prefix of its own"
DEV="$WORK/dev"
cmake --install "$BUILD" --component Development --prefix "$DEV" >"$WORK/install-dev.log"
for f in "${RUNTIME_FILES[@]}"; do
  [ ! -e "$DEV/$f" ] || fail "the Development component installs the editor's $f"
done
for f in lib/cmake/Orvane/OrvaneConfig.cmake lib/cmake/Orvane/OrvaneConfigVersion.cmake lib/liborvane.a \
  lib/libplatform.a lib/libplatform_qt.a lib/libplatform_scripted.a share/doc/orvane/LICENSE; do
  [ -f "$DEV/$f" ] || fail "the Development component lacks $f"
done
for language in de fr es ar ja; do
  [ -f "$DEV/share/orvane/translations/orvane_$language.qm" ] || fail "the Development component lacks orvane_$language.qm"
  [ -f "$PREFIX/share/orvane/translations/quillmere_$language.qm" ] || fail "the editor's quillmere_$language.qm is not installed"
done
if ls "$DEV/share/orvane/translations" | grep -q quillmere; then fail "the Development component installs the editor's translations"; fi
# The public headers are what a program names and what those include; the
# library's inside stays out.
expected_headers="Backend.h Classes.h Controls.h Dialogs.h DocumentJournal.h FileIO.h FolderWatcher.h Forms.h Menus.h Orvane.h Peers.h QtAdapter.h QtBackend.h RecentList.h RecoveryJournal.h ScriptedBackend.h ScriptedDisk.h StdCtrls.h SysUtils.h TextBuffer.h TextFile.h Translate.h"
installed_headers="$(cd "$DEV/include/orvane" && ls | sort | tr '\n' ' ' | sed 's/ $//')"
[ "$installed_headers" = "$expected_headers" ] || fail "the public headers are: $installed_headers"
# Each includes what it needs from that folder alone.
for header in "$DEV"/include/orvane/*.h; do
  name="$(basename "$header")"
  [ "$name" = QtAdapter.h ] && continue # needs Qt's include path: the consumer builds with it
  echo "#include <orvane/$name>" | c++ -std=c++20 -fsyntax-only -x c++ -I "$DEV/include" - ||
    fail "<orvane/$name> does not compile alone"
done

echo "== a consumer project built against the installed tree"
if cmake -S "$SOURCE/tests/consumer" -B "$WORK/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$DEV" \
  >"$WORK/consumer.log" 2>&1 && cmake --build "$WORK/consumer" >>"$WORK/consumer.log" 2>&1; then
  for backend in scripted qt; do
    mkdir -p "$WORK/run-$backend"
    QT_QPA_PLATFORM=offscreen "$WORK/consumer/consumer" "$backend" "$WORK/run-$backend" ||
      fail "the consumer failed with the $backend backend"
  done
else
  cat "$WORK/consumer.log" >&2
  fail "the consumer project does not build against the installed tree"
fi

# The layers built as part of another project's own build, without this
# tree's top level: the headers resolve, and the link asks for nothing the
# layers did not define. Only the program's object is built: the libraries
# are the Release build's, above.
echo "== platform/ and component/ added to another project with add_subdirectory"
layers="$WORK/layers"
if cmake -S "$SOURCE/tests/install/layers" -B "$layers" -G Ninja -DORVANE_SOURCE_DIR="$SOURCE" \
  >"$WORK/layers.log" 2>&1 && cmake --build "$layers" --target CMakeFiles/layers-user.dir/main.cpp.o \
  >>"$WORK/layers.log" 2>&1; then
  link="$(ninja -C "$layers" -t commands layers-user | tail -n1)"
  [[ "$link" == *libplatform_qt.a* ]] || fail "the layers' link line names no platform_qt: $link"
  if [[ "$link" == *project_warnings* ]]; then fail "the layers link a target of the including build: $link"; fi
else
  cat "$WORK/layers.log" >&2
  fail "platform/ and component/ do not build inside another project"
fi

# Each example copied out of the tree, as a developer who has only the
# installed package and the README would build it.
for example in qt-editor qt-full-editor form-editor; do
  echo "== examples/$example copied out of the tree, built against the installed tree"
  cp -r "$SOURCE/examples/$example" "$WORK/$example-source"
  if ! { cmake -S "$WORK/$example-source" -B "$WORK/$example" -G Ninja -DCMAKE_PREFIX_PATH="$DEV" &&
    cmake --build "$WORK/$example"; } >"$WORK/$example.log" 2>&1; then
    cat "$WORK/$example.log" >&2
    fail "examples/$example does not build against the installed tree"
  elif [ ! -x "$WORK/$example/$example" ]; then
    fail "examples/$example built no program"
  fi
done

echo "== cpack -G DEB"
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/package" >"$WORK/cpack.log" 2>&1 || {
  cat "$WORK/cpack.log" >&2
  fail "cpack failed"
}
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")"
deb="$WORK/package/quillmere_${version}_amd64.deb"
if [ -f "$deb" ]; then
  dpkg-deb -c "$deb" | awk '{print $NF}' >"$WORK/contents"
  for f in "${RUNTIME_FILES[@]}"; do
    grep -qx "./usr/$f" "$WORK/contents" || fail "not in the package: usr/$f"
  done
  # The library side belongs to the source tree's users, not to the editor's package.
  if grep -E '\.a$|\.h$|/cmake/' "$WORK/contents"; then fail "the package carries development files"; fi
  grep -qx "./usr/share/orvane/translations/quillmere_de.qm" "$WORK/contents" || fail "the package lacks the editor's translations"
  grep -qx "./usr/share/orvane/translations/orvane_de.qm" "$WORK/contents" || fail "the package lacks the component's translations"
  dpkg-deb -I "$deb" >"$WORK/info"
  grep -q '^ Package: quillmere$' "$WORK/info" || fail "wrong package name"
  grep -q '^ Maintainer: Quillmere developers <dev@quillmere.invalid>$' "$WORK/info" || fail "wrong maintainer"
  # The computed dependencies must name Qt's widgets library and the C++ runtime.
  depends="$(sed -n 's/^ Depends: //p' "$WORK/info")"
  echo "Depends: $depends"
  for lib in libqt6widgets6 libstdc++6 libc6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib"
  done
  recommends=$(sed -n 's/^ Recommends: //p' "$WORK/info")
  for pkg in qt6-gtk-platformtheme qt6-xdgdesktopportal-platformtheme; do
    [[ ", $recommends," == *", $pkg,"* ]] || fail "the package does not recommend $pkg for the desktop's dialogs"
  done
  for pkg in fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji; do
    [[ ", $recommends," == *", $pkg,"* ]] || fail "the package does not recommend $pkg for text in every script"
  done
  # A stripped program: the build's debugging information stays out of the package.
  dpkg-deb -x "$deb" "$WORK/unpacked"
  if file "$WORK/unpacked/usr/bin/quillmere" | grep -q 'with debug_info'; then fail "the packaged program is not stripped"; fi
  # Debian's own checks of a package: any error or warning fails. A tag that
  # must stay gets an override in the package, with a comment saying why.
  echo "== lintian"
  lintian --fail-on error,warning --display-level '>=warning' --tag-display-limit 0 "$deb" ||
    fail "lintian reports errors or warnings on the package"
else
  ls -l "$WORK/package" >&2 || true
  fail "no quillmere_${version}_amd64.deb"
fi

[ "$FAILURES" -eq 0 ] || exit 1
echo "all install checks passed"
