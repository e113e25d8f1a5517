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
RUNTIME_FILES=(
  bin/quillmere
  share/applications/quillmere.desktop
  share/icons/hicolor/24x24/apps/quillmere.png
  share/icons/hicolor/scalable/apps/quillmere.svg
)

# Built again as a packager builds it: Release, our warnings not errors, no
# tests. Kept beside the test build, so that a second run only relinks.
echo "== a Release build"
RELEASE="$BUILD/release-package"
launcher="$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")"
if ! { cmake -S "$SOURCE" -B "$RELEASE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF \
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
desktop-file-validate "$PREFIX/share/applications/quillmere.desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=quillmere %f' "$PREFIX/share/applications/quillmere.desktop" || fail "the desktop entry does not pass a file"
grep -q '^MimeType=.*text/plain;' "$PREFIX/share/applications/quillmere.desktop" || fail "text/plain missing"
# The 24 x 24 icon must really be one: a theme folder with the wrong size is ignored or scaled.
if command -v identify >/dev/null; then
  size="$(identify -format '%wx%h' "$PREFIX/share/icons/hicolor/24x24/apps/quillmere.png")"
  [ "$size" = 24x24 ] || fail "the 24x24 icon is $size"
fi
grep -q '<svg' "$PREFIX/share/icons/hicolor/scalable/apps/quillmere.svg" || fail "the scalable icon is not SVG"
[ -f "$PREFIX/lib/cmake/Orvane/OrvaneConfig.cmake" ] || fail "no OrvaneConfig.cmake"
[ -f "$PREFIX/include/orvane/Orvane.h" ] || fail "no Orvane.h"
[ -f "$PREFIX/include/orvane/QtAdapter.h" ] || fail "no QtAdapter.h"
# Programs write <orvane/X.h>: only that folder lands under the include root.
[ "$(ls -A "$PREFIX/include")" = orvane ] || fail "beside orvane/ in include/: $(ls -A "$PREFIX/include")"
# The package files must not point back into the build or source tree.
if grep -rlF -e "$TEST_BUILD" -e "$SOURCE" "$PREFIX/lib/cmake"; then
  fail "the installed tree names the build or source folder"
fi

echo "== a consumer project built against the installed tree"
if cmake -S "$SOURCE/tests/consumer" -B "$WORK/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" \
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
for example in qt-editor form-editor; do
  echo "== examples/$example copied out of the tree, built against the installed tree"
  cp -r "$SOURCE/examples/$example" "$WORK/$example-source"
  if ! { cmake -S "$WORK/$example-source" -B "$WORK/$example" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" &&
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
else
  ls -l "$WORK/package" >&2 || true
  fail "no quillmere_${version}_amd64.deb"
fi

[ "$FAILURES" -eq 0 ] || exit 1
echo "all install checks passed"
