# The full Qt example: a QMainWindow with a QTextEdit whose title's [*] and
# toolbar Save follow the component's modified signal (typing, saving, the
# file deleted on disk and the window activated), its own QFileDialog for
# Save As, the recent entries in an "Open Recent" submenu with "Clear
# Recent", the list and the settings in its own configuration folder; then
# the same window in German and in Arabic.
APP_NAME=qt-full-editor
MAIN_TITLE=' Full Editor$'
source "$(dirname "$0")/../lib.sh"
# The catalogs beside the copy, as an installed tree has them.
mkdir -p "$WORK/share/orvane"
cp -r "$(dirname "$PROGRAM_SOURCE")/../share/orvane/translations" "$WORK/share/orvane/"
export XDG_CONFIG_HOME="$WORK/config"
CONFIG="$XDG_CONFIG_HOME/Quillmere Examples"
export LANG=C.UTF-8 LC_ALL= LANGUAGE=
# A message box is a second visible window of the program. (xdotool's
# search can't match an Arabic title.)
second_window() { [ "$(xdotool search --onlyvisible --pid "$APP_PID" | wc -l)" -gt 1 ]; }

printf 'alpha\n' >"$DOCS/a.txt"
start_app "$DOCS/a.txt"
wait_for_title "a.txt - Full Editor"
focus_main
key x
wait_for_title "a.txt* - Full Editor"
key ctrl+s
wait_for_content "$DOCS/a.txt" "xalpha"
wait_for_title "a.txt - Full Editor"

# Save As through the program's own dialog.
focus_main
key alt+f a
answer_file_dialog "Save As" "$DOCS/b.txt"
wait_for_title "b.txt - Full Editor"
wait_for_content "$DOCS/b.txt" "xalpha"
# The window reads its own store of the list back a moment later, and a
# name that is no file by then leaves the list: the file is deleted below
# only once that has passed.
wait_until "Save As did not add b.txt to the list" grep -q "b.txt" "$CONFIG/recent.ini"
sleep 1

# Deleted on disk while the user was elsewhere: back in the window, the
# title says the text is unsaved, and Save writes the file again.
rm "$DOCS/b.txt"
deactivate_main
focus_main
wait_for_title "b.txt* - Full Editor"
snapshot deleted
key ctrl+s
wait_for_content "$DOCS/b.txt" "xalpha"
wait_for_title "b.txt - Full Editor"

# Open Recent: b.txt is entry 1, a.txt entry 2.
focus_main
key alt+f r
wait_until "the Open Recent submenu did not open" popups_open 1
snapshot open-recent
key 2
wait_for_title "a.txt - Full Editor"
grep -q "^File1=$DOCS/b.txt" "$CONFIG/recent.ini" || fail "recent.ini: $(cat "$CONFIG/recent.ini")"

focus_main
key alt+f r
wait_until "the Open Recent submenu did not open" popups_open 1
key c
wait_until "Clear Recent left entries: $(cat "$CONFIG/recent.ini")" sh -c "! grep -q '^File' '$CONFIG/recent.ini'"
exit_app
grep -q '^geometry=' "$CONFIG/qt-full-editor.ini" || grep -q 'geometry' "$CONFIG/qt-full-editor.ini" ||
  fail "the window's settings were not kept: $(cat "$CONFIG/qt-full-editor.ini")"

# German: the program's texts, the component's question and Qt's buttons.
export LANG=de_DE.UTF-8
start_app "$DOCS/a.txt"
wait_for_title "a.txt – Full Editor"
focus_main
key y
key ctrl+o
# The question first, then the program's own dialog.
wait_for_window ".*nderungen speichern"
snapshot german-question
key n
wait_for_window ".*ffnen"
key Escape
wait_window_gone ".*ffnen"
focus_main
key alt+d b
wait_for_window ".*nderungen speichern"
key n
wait_app_ended

# Arabic: the window turns right to left; the question is Arabic.
export LANG=ar_EG.UTF-8
start_app "$DOCS/a.txt"
wait_for_title "a.txt - Full Editor"
focus_main
key z ctrl+q
wait_until "no question came" second_window
snapshot arabic-question
key Escape
wait_until "the question stayed" sh -c "[ \"\$(xdotool search --onlyvisible --pid $APP_PID | wc -l)\" -eq 1 ]"
[ "$(cat "$DOCS/a.txt")" = "xalpha" ] || fail "the file changed: $(cat "$DOCS/a.txt")"
echo "passed"
