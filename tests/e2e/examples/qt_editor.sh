# The Qt example, a plain QMainWindow whose File menu TOrvane runs through
# the adapter: the file named on the command line opens; typing and Save
# write it; Save As puts the new name in the recent entries at the end of
# the File menu, where an entry's Alt shortcut opens it; Exit asks about
# the unsaved change; the list is kept in Options.ini beside the program.
APP_NAME=qt-editor
MAIN_TITLE=' - Qt Editor$'
source "$(dirname "$0")/../lib.sh"
# The popup menu is a second visible window of the program.
menu_open() { [ "$(xdotool search --onlyvisible --pid "$APP_PID" | wc -l)" -gt 1 ]; }
printf 'alpha\n' >"$DOCS/a.txt"
start_app "$DOCS/a.txt"
wait_for_title "a.txt - Qt Editor"
focus_main
key x ctrl+s
wait_for_content "$DOCS/a.txt" "xalpha"

save_as "$DOCS/b.txt"
wait_for_title "b.txt - Qt Editor"
wait_for_content "$DOCS/b.txt" "xalpha"
focus_main
key alt+f
wait_until "the File menu did not open" menu_open
snapshot file-menu
# The second Escape takes the keyboard from the menu bar back to the text.
key Escape Escape
focus_main
key alt+2
wait_for_title "a.txt - Qt Editor"

key y
exit_with_question() {
  focus_main
  key alt+f x
  wait_for_window "Save changes"
  key n
  wait_app_ended
}
exit_with_question
[ "$(cat "$DOCS/a.txt")" = xalpha ] || fail "No wrote the file: $(cat "$DOCS/a.txt")"
printf '[RecentFiles]\nFile0=%s\nFile1=%s\n' "$DOCS/a.txt" "$DOCS/b.txt" >"$WORK/expected.ini"
cmp "$WORK/expected.ini" "$APP_DIR/Options.ini" || fail "Options.ini: $(cat "$APP_DIR/Options.ini")"
[ "$(ls -A "$APP_DIR" | tr '\n' ' ')" = "Options.ini qt-editor " ] || fail "left in the program's folder: $(ls -A "$APP_DIR")"
echo "passed"
