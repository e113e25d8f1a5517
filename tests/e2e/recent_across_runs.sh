# The recent list survives the program: opened files are stored most recent
# first, Alt+2 opens the second entry of the next run, and a file deleted in
# between leaves the list.
source "$(dirname "$0")/lib.sh"
echo alpha >"$DOCS/a.txt"
echo beta >"$DOCS/b.txt"
start_app
open_with_dialog "$DOCS/a.txt"
wait_for_title "TOrvane - a"
open_with_dialog "$DOCS/b.txt"
wait_for_title "TOrvane - b"
exit_app
[ "$(ini_value File0)" = "$DOCS/b.txt" ] || fail "File0: $(cat "$APP_DIR/Options.ini")"
[ "$(ini_value File1)" = "$DOCS/a.txt" ] || fail "File1: $(cat "$APP_DIR/Options.ini")"

start_app
focus_main
key alt+2
wait_for_title "TOrvane - a"
exit_app

rm "$DOCS/b.txt"
start_app
exit_app
[ "$(ini_value File0)" = "$DOCS/a.txt" ] || fail "after the delete: $(cat "$APP_DIR/Options.ini")"
[ -z "$(ini_value File1)" ] || fail "the deleted file stayed: $(cat "$APP_DIR/Options.ini")"
echo "passed"
