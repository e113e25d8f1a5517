# A large file opened or saved shows a progress dialog over the window, and
# Escape in it stops the work half-way: a cancelled Open leaves the document
# that was there, a cancelled Save leaves the file on disk byte for byte as
# it was and the changes unsaved. No error box either time.
source "$(dirname "$0")/lib.sh"

SIZE_MB=1000
avail_mb=$(df -Pm "$DOCS" | awk 'NR == 2 { print $4 }')
# The file, the save's temporary copy beside it, and room to spare.
[ "$avail_mb" -gt $((SIZE_MB * 3)) ] || fail "only $avail_mb MB free for a $SIZE_MB MB file"

# 80-byte lines, the same every time: the check regenerates them.
generate() {
  { yes 'a line of a large file, long enough to make eighty bytes with its numbers and' || true; } | head -c "${SIZE_MB}M"
}
generate >"$DOCS/large.txt"
printf 'the small one\n' >"$DOCS/small.txt"

# progress_dialog CAPTION: the id of the visible progress dialog of that
# caption ("Opening", "Saving"), once it has appeared. One search a poll:
# on a fast machine the work is half done by the time the dialog shows.
progress_dialog() {
  local win
  for _ in $(seq 400); do
    win=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && { echo "$win"; return 0; }
    sleep 0.025
  done
  return 1
}

dialog_visible() { xdotool search --all --onlyvisible --pid "$APP_PID" --name '.' 2>/dev/null | grep -qx "$1"; }

# throttle: runs the program a fifth of the time, from the background, until
# the caller kills it; the work takes five times as long, the dialog's delay
# does not. A fast machine opens or saves 1000 MB in a third of a second.
throttle() {
  while kill -0 "$APP_PID" 2>/dev/null; do
    kill -STOP "$APP_PID" 2>/dev/null || true
    sleep 0.04
    kill -CONT "$APP_PID" 2>/dev/null || true
    sleep 0.01
  done
}
THROTTLE_PID=""
start_throttle() { throttle & THROTTLE_PID=$!; }
end_throttle() {
  [ -n "$THROTTLE_PID" ] && { kill "$THROTTLE_PID" 2>/dev/null || true; wait "$THROTTLE_PID" 2>/dev/null || true; }
  THROTTLE_PID=""
  kill -CONT "$APP_PID" 2>/dev/null || true
}

# cancel_progress CAPTION SHOT: waits for the dialog, shows it, presses
# Escape in it. The program is stopped while the key is sent: on a busy
# machine the work could otherwise end, and the dialog close, between
# finding it and the key. The key waits in the program's queue and is read
# at its next turn, after the dialog's focus, which came before it. A save
# whose new file is already in place can't be cancelled any more: that is
# said apart from a cancel that failed.
cancel_progress() {
  local dialog
  dialog=$(progress_dialog "$1") || { end_throttle; fail "no progress dialog came"; }
  # Until the dialog has the keyboard, Qt gives a key to the window that had
  # it, which takes none while the work runs.
  for _ in $(seq 200); do
    [ "$(xdotool getwindowfocus -f 2>/dev/null || true)" = "$dialog" ] && break
    sleep 0.01
  done
  end_throttle
  kill -STOP "$APP_PID"
  if [ "$1" = Saving ] && [ "$(stat -c %i "$DOCS/large.txt")" != "$LARGE_INODE" ]; then
    kill -CONT "$APP_PID"
    fail "the save had put its file in place before its dialog was found: nothing was left to cancel"
  fi
  snapshot "$2"
  xdotool key --window "$dialog" Escape || { kill -CONT "$APP_PID"; fail "the key did not reach the progress dialog"; }
  kill -CONT "$APP_PID"
  wait_until "the progress dialog stayed" dialog_gone "$dialog"
}

window_absent_pattern() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
main_window() { xdotool search --onlyvisible --name "$MAIN_TITLE" | head -n1 | grep .; }

dialog_gone() { ! dialog_visible "$1"; }

# Named on the command line, the large file's dialog shows before the window.
MAIN_WIN=""
(cd "$WORK" && exec "$APP_DIR/$APP_NAME" "$DOCS/large.txt" >"$WORK/app.log" 2>&1) &
APP_PID=$!
start_throttle
dialog=$(progress_dialog Opening) || { end_throttle; fail "no progress dialog came at start-up"; }
end_throttle
# Stopped, the program can't end the load between the two looks.
kill -STOP "$APP_PID"
if dialog_visible "$dialog" && ! window_absent_pattern "$MAIN_TITLE"; then
  kill -CONT "$APP_PID"
  fail "the window showed before the load was done"
fi
kill -CONT "$APP_PID"
MAIN_WIN=$(wait_until "the window did not come" main_window)
wait_for_title "TOrvane - large"
exit_app

start_app "$DOCS/small.txt"
wait_for_title "TOrvane - small"

# Open, cancelled half-way.
focus_main
key alt+f o
wait_for_window "Open"
xdotool type --delay 20 "$DOCS/large.txt"
start_throttle
key Return
cancel_progress Opening open-progress
sleep 0.5
[ "$(title)" = "TOrvane - small" ] || fail "title after the cancelled open: $(title)"
window_absent "Quillmere" || fail "an error box came after the cancel"
# The document is still the small one: a character typed and saved lands in it.
focus_main
key ctrl+End x ctrl+s
wait_for_content "$DOCS/small.txt" "the small one
x"

# Open the large file to its end, then a change and Save, cancelled half-way.
open_with_dialog "$DOCS/large.txt"
wait_for_title "TOrvane - large"
focus_main
LARGE_INODE=$(stat -c %i "$DOCS/large.txt")
key ctrl+Home y
start_throttle
key ctrl+s
cancel_progress Saving save-progress
sleep 0.5
window_absent "Quillmere" || fail "an error box came after the cancel"
generate | cmp - "$DOCS/large.txt" || fail "the cancelled save changed the file"
[ -z "$(find "$DOCS" -mindepth 1 -not -name large.txt -not -name small.txt)" ] || fail "left behind: $(ls -a "$DOCS")"
[ "$(title)" = "TOrvane - large" ] || fail "title after the cancelled save: $(title)"

# The change is still unsaved: leaving asks about it.
focus_main
key alt+f x
wait_for_window "My Caption"
key n
wait_app_ended
generate | cmp - "$DOCS/large.txt" || fail "the file changed at exit"
echo "passed"
