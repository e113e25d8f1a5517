# End-to-end helpers: a private Xvfb, a private copy of the program in its
# own temporary folder (Options.ini lives beside the binary), and xdotool as
# the user's hands. Source it with the program's path and an artefact folder.
# A script for another program sets APP_NAME (the copy's file name) and
# MAIN_TITLE (a pattern of its main window's title) before sourcing it.
set -euo pipefail

PROGRAM_SOURCE="$1"
ARTIFACTS="$2"
TEST_NAME="$(basename "${BASH_SOURCE[1]}" .sh)"
WORK="$(mktemp -d)"
APP_DIR="$WORK/app"
DOCS="$WORK/docs"
mkdir -p "$APP_DIR" "$DOCS" "$ARTIFACTS"
# The recovery journals of this test's programs, and no one else's.
export XDG_STATE_HOME="$WORK/state"
APP_NAME="${APP_NAME:-quillmere}"
MAIN_TITLE="${MAIN_TITLE:-^TOrvane - }"
cp "$PROGRAM_SOURCE" "$APP_DIR/$APP_NAME"
APP_PID=""
XVFB_PID=""

cleanup() {
  local status=$?
  if [ $status -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
    import -window root "$ARTIFACTS/$TEST_NAME-failure.png" 2>/dev/null || true
    echo "screenshot of the failure: $ARTIFACTS/$TEST_NAME-failure.png"
  fi
  if [ $status -ne 0 ] && [ -s "$WORK/app.log" ]; then
    echo "the program's output:"
    tail -n 60 "$WORK/app.log"
  fi
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
  exit $status
}
trap cleanup EXIT
# A test stopped from outside (Ctrl+C, a kill, ctest's timeout) ends through
# the same cleanup, with the status a shell gives for that signal.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_until DESCRIPTION COMMAND...: polls COMMAND for up to 10 s; fails
# with DESCRIPTION when it never succeeds.
wait_until() {
  local what="$1"
  shift
  for _ in $(seq 100); do
    "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$what"
}

# A display number of its own, picked at random above the ones people use:
# a number just given up by another run's server may still be answered by
# that dying server, and a program started there then loses its display.
# One server per test: a second call keeps the one that runs.
start_xvfb() {
  local n
  if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then return 0; fi
  for _ in $(seq 20); do
    n=$((100 + RANDOM % 800))
    [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: by default the server starts over each time its last client
    # leaves (the check below is one), and a program that connects just
    # then is turned away. The kernel ends the server when this shell ends,
    # however it ends: a SIGKILL runs no cleanup, and the server would
    # otherwise stay.
    setpriv --pdeathsig KILL Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      xdpyinfo >/dev/null 2>&1 && kill -0 "$XVFB_PID" 2>/dev/null && return 0
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  cat "$WORK/xvfb.log" >&2
  fail "Xvfb did not start"
}

# start_app [args...]: starts the program and waits for its main window.
start_app() {
  launch_app "$@"
  find_main_window
}

# launch_app [args...]: starts the program; a question it asks before its
# window shows is answered before find_main_window.
launch_app() {
  (cd "$WORK" && exec "$APP_DIR/$APP_NAME" "$@" >"$WORK/app.log" 2>&1) &
  APP_PID=$!
}

find_main_window() {
  MAIN_WIN=""
  for _ in $(seq 100); do
    MAIN_WIN=$(xdotool search --onlyvisible --name "$MAIN_TITLE" 2>/dev/null | head -n1 || true)
    [ -n "$MAIN_WIN" ] && break
    sleep 0.1
  done
  [ -n "$MAIN_WIN" ] || fail "the main window did not appear"
}

title() { xdotool getwindowname "$MAIN_WIN"; }

focus_main() { xdotool windowfocus --sync "$MAIN_WIN" 2>/dev/null || true; }

# key KEYS...: keys to the window that has the focus. Callers wait for what
# the keys bring about (a window, a title, a file), never a fixed time.
key() {
  xdotool key --delay 60 "$@"
}

# wait_for_window TITLE: a visible window named exactly TITLE appears, and
# has the keyboard before anything is typed: a slow start (a sanitized build)
# would otherwise lose the first keys.
wait_for_window() {
  local win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window named '$1'"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  wait_until "the window '$1' did not take the keyboard" has_focus "$win"
}

# popups_open N: the program shows more than N windows besides its main one
# (a menu and each submenu is a window of its own). A key sent to a submenu
# before it is shown goes to the menu behind it, and a slow build shows late.
popups_open() {
  [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)" -gt "$(($1 + 1))" ]
}

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# wait_window_gone TITLE: no visible window is named exactly TITLE.
wait_window_gone() {
  wait_until "the window '$1' stayed" window_absent "$1"
}

window_absent() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

wait_for_title() {
  for _ in $(seq 100); do
    [ "$(title 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "title is '$(title 2>/dev/null || true)', expected '$1'"
}

# deactivate_main: the keyboard goes to the root window, as when the user
# turns to another program. Qt waits 400 ms after losing the focus before it
# deactivates the window (the focus may be coming back to one of its own), and
# nothing outside the program shows when it has: that timer is waited out.
deactivate_main() {
  local root
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  xdotool windowfocus --sync "$root" 2>/dev/null || true
  wait_until "the main window kept the keyboard" sh -c "[ \"\$(xdotool getwindowfocus)\" != $MAIN_WIN ]"
  sleep 0.6
}

# snapshot NAME: a screenshot beside the failure screenshots, to look at.
snapshot() { import -window root "$ARTIFACTS/$TEST_NAME-$1.png"; }

# save_as PATH: File > Save As..., the path typed into the dialog.
save_as() {
  focus_main
  key alt+f a
  answer_file_dialog "Save As" "$1"
}

# open_with_dialog PATH: File > Open..., the path typed into the dialog.
open_with_dialog() {
  focus_main
  key alt+f o
  wait_for_window "Open"
  xdotool type --delay 20 "$1"
  key Return
  wait_window_gone "Open"
}

# exit_app: File > Exit, then the program ends.
exit_app() {
  focus_main
  key alt+f x
  wait_app_ended
}

# wait_app_ended: the program ends, and ends well; a sanitizer's report in a
# sanitized build makes it end otherwise.
wait_app_ended() {
  local status=0
  for _ in $(seq 100); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID" || status=$?
      APP_PID=""
      [ $status -eq 0 ] || fail "the program ended with status $status"
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end"
}

# answer_file_dialog TITLE PATH: the dialog's file name field has the focus;
# whatever it offers is replaced by PATH.
answer_file_dialog() {
  wait_for_window "$1"
  key ctrl+a
  xdotool type --delay 20 "$2"
  key Return
  wait_window_gone "$1"
}

# wait_for_file PATH: a save has written PATH.
wait_for_file() {
  wait_until "$1 was not written" test -e "$1"
}

# wait_for_content PATH TEXT: PATH holds exactly TEXT.
wait_for_content() {
  wait_until "$1 holds '$(cat "$1" 2>/dev/null || true)', expected '$2'" has_content "$1" "$2"
}

has_content() { [ "$(cat "$1")" = "$2" ]; }

ini_value() { sed -n "s/^$1=//p" "$APP_DIR/Options.ini" | tr -d '\r'; }

# Qt's own dialogs, whatever desktop the tests run from: the scripts type
# into them.
export QT_QPA_PLATFORMTHEME=generic
start_xvfb
