# Two windows of the program on one display keep one recent list: what one
# opens shows in the other's File menu without a restart, and Options.ini
# holds both files whichever window ends first.
source "$(dirname "$0")/lib.sh"
echo ex >"$DOCS/x.txt"
echo why >"$DOCS/y.txt"

A_PID=""
B_PID=""
# The lib's cleanup reads the status from $?: errexit must not end the trap
# at the "(exit $status)" of a failed run, before the cleanup has run.
trap 'status=$?; kill $A_PID $B_PID 2>/dev/null || true; set +e; (exit $status); cleanup' EXIT

# start_copy: one more running copy; its process and window in COPY_PID and COPY_WIN.
start_copy() {
  (cd "$WORK" && exec "$APP_DIR/quillmere" >>"$WORK/app.log" 2>&1) &
  COPY_PID=$!
  COPY_WIN=""
  for _ in $(seq 100); do
    COPY_WIN=$(xdotool search --all --onlyvisible --pid "$COPY_PID" --name '^TOrvane - ' 2>/dev/null | head -n1 || true)
    [ -n "$COPY_WIN" ] && break
    sleep 0.1
  done
  [ -n "$COPY_WIN" ] || fail "a window did not appear"
}

# use A|B: the lib's helpers act on that copy.
use() {
  if [ "$1" = A ]; then APP_PID=$A_PID MAIN_WIN=$A_WIN; else APP_PID=$B_PID MAIN_WIN=$B_WIN; fi
}

# exit_copy A|B: File > Exit in that copy, which then ends.
exit_copy() {
  use "$1"
  exit_app
  if [ "$1" = A ]; then A_PID=""; else B_PID=""; fi
}

# press_until_title KEYS TITLE: the key opens a recent entry once the copy
# has taken in the list the other one stored. Until then there is no such
# entry, and the key types its character, as Alt with a key does in Qt's
# own editor: Ctrl+Z takes it back, so that the next press finds the
# document unchanged and asks nothing.
press_until_title() {
  for _ in $(seq 10); do
    focus_main
    key "$1"
    for _ in $(seq 10); do
      [ "$(title 2>/dev/null || true)" = "$2" ] && return 0
      sleep 0.1
    done
    key ctrl+z
  done
  fail "'$1' gave '$(title 2>/dev/null || true)', expected '$2'"
}

for first in A B; do
  rm -f "$APP_DIR/Options.ini"
  start_copy
  A_PID=$COPY_PID A_WIN=$COPY_WIN
  start_copy
  B_PID=$COPY_PID B_WIN=$COPY_WIN

  use A
  open_with_dialog "$DOCS/x.txt"
  wait_for_title "TOrvane - x"
  # B was never restarted: its first entry is the file A opened.
  use B
  press_until_title alt+1 "TOrvane - x"
  open_with_dialog "$DOCS/y.txt"
  wait_for_title "TOrvane - y"
  use A
  press_until_title alt+1 "TOrvane - y"

  if [ "$first" = A ]; then
    exit_copy A
    exit_copy B
  else
    exit_copy B
    exit_copy A
  fi
  [ "$(ini_value File0)" = "$DOCS/y.txt" ] || fail "$first exited first, File0: $(cat "$APP_DIR/Options.ini")"
  [ "$(ini_value File1)" = "$DOCS/x.txt" ] || fail "$first exited first, File1: $(cat "$APP_DIR/Options.ini")"
done
echo "passed"
