# The command line: --help and --version answer without a display; Qt takes
# its own options and the file after them still opens; after "--" every
# word is a file name, Qt's options too; a second name is reported; names
# that are no file are passed over in silence.
source "$(dirname "$0")/lib.sh"
for flag in --help --version; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$APP_DIR/quillmere" "$flag") || fail "$flag exited with $?"
  case "$flag:$out" in
    --help:Usage:*|--version:Quillmere\ *) ;;
    *) fail "$flag printed: $out" ;;
  esac
done
printf 'text\n' >"$DOCS/letter.txt"
start_app -display "$DISPLAY" "$DOCS/letter.txt"
wait_for_title "TOrvane - letter"
exit_app
printf 'dash\n' >"$WORK/--help.txt"
printf 'dash\n' >"$WORK/-display"
start_app -- --help.txt
wait_for_title "TOrvane - --help"
exit_app
start_app -- -display "$DOCS/letter.txt"
wait_for_title "TOrvane - "
exit_app
grep -q "not opened: $DOCS/letter.txt" "$WORK/app.log" || fail "the second name was not reported: $(cat "$WORK/app.log")"
for arg in "$DOCS" "" "$DOCS/missing.txt" "$(printf 'x%.0s' $(seq 5000))"; do
  start_app "$arg"
  wait_for_title "TOrvane - New File"
  exit_app
done
echo "passed"
