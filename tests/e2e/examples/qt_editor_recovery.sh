# The Qt example keeps its own QPlainTextEdit's edits in a recovery journal
# through TOwnTextJournal: killed with unsaved typing, it offers the typing
# back at the next start with the same file, and Yes puts it where it was.
APP_NAME=qt-editor
MAIN_TITLE=' - Qt Editor$'
# xdotool types the "é" only in a UTF-8 locale.
export LANG=C.UTF-8 LC_ALL= LANGUAGE=
source "$(dirname "$0")/../lib.sh"
journal_count() { find "$XDG_STATE_HOME/qt-editor" -name 'journal-*' 2>/dev/null | wc -l; }
has_journal() { [ "$(journal_count)" -ge 1 ]; }

printf 'alpha\nbeta\n' >"$DOCS/a.txt"
start_app "$DOCS/a.txt"
wait_for_title "a.txt - Qt Editor"
focus_main
key ctrl+End
xdotool type --delay 20 "gamma é"
key Return
xdotool type --delay 20 "delta"
key ctrl+Home BackSpace Delete
wait_until "no journal was written" has_journal
sleep 2
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""

launch_app "$DOCS/a.txt"
wait_for_window "Qt Editor"
snapshot question
key Return
wait_window_gone "Qt Editor"
find_main_window
wait_for_title "a.txt - Qt Editor"
focus_main
key ctrl+s
wait_for_content "$DOCS/a.txt" "$(printf 'lpha\nbeta\ngamma é\ndelta')"
focus_main
key ctrl+q
wait_app_ended
[ "$(journal_count)" -eq 0 ] || fail "a clean exit left a journal"
echo "passed"
