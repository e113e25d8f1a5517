# Shared by the run and test commands: installs what is missing, through
# sudo when not run as root, and skips apt entirely when all is present.
set -euo pipefail

REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# libpcre2-dev: the regular expressions of the text search. Qt Linguist's
# tools make the translations' .qm files from their .ts sources
# (qt6-tools-dev for CMake, qt6-l10n-tools for lrelease); Qt's own
# translations (qt6-translations-l10n) put its buttons and dialogs in the
# same language.
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgtest-dev libpcre2-dev fonts-dejavu-core qt6-tools-dev
  qt6-l10n-tools qt6-translations-l10n)
# The text view's tests compare it with Qt's own editor on text of many
# scripts; without these, Indic, Thai, CJK and emoji are boxes in both.
FONT_PACKAGES=(fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji)
# Qt's private headers: the accessibility tests turn the platform's
# accessibility on with them, as Qt's own tests do.
ACCESSIBILITY_TEST_PACKAGES=(qt6-base-private-dev)
# setpriv (util-linux) ties each test's X server to the test's shell.
DISPLAY_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick xclip util-linux)
# The bench's results page and the test of its target checks.
SCRIPT_PACKAGES=(python3)
# The install check: the Debian package's dependencies and Debian's checks of it
# (lintian), the desktop entry, the AppStream metadata, the manual page.
INSTALL_PACKAGES=(dpkg-dev desktop-file-utils file lintian appstream man-db bsdextrautils)
# The robustness checks: libFuzzer and its sanitizer runtimes from Debian's
# clang, setpriv for running as an unprivileged user.
ROBUSTNESS_PACKAGES=(clang libclang-rt-14-dev util-linux)

ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local dir="$1"
  shift
  cmake -S "$REPO_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}

# configure_preset PRESET BUILD_DIR [cmake options...]: one of the presets in
# CMakePresets.json, built in BUILD_DIR rather than the preset's own folder.
configure_preset() {
  local preset="$1" dir="$2"
  shift 2
  cmake -S "$REPO_ROOT" --preset "$preset" -B "$dir" "$@"
}
