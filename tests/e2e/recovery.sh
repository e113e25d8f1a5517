# A window killed (kill -9) with unsaved work: the next start with the same
# file asks whether to recover it, and Yes (the default) gives the typed
# text back, checked through Save. After another program changed the file,
# the typed text opens as a new document instead. A new document's work is
# offered at a start without a file. A clean exit leaves no journal.
source "$(dirname "$0")/lib.sh"
JOURNALS="$XDG_STATE_HOME/quillmere"
journal_count() { find "$JOURNALS" -name 'journal-*' 2>/dev/null | wc -l; }
has_journal() { [ "$(journal_count)" -ge 1 ]; }

# Types TEXT, waits out the flush of its journal and kills the program.
type_and_kill() {
  focus_main
  xdotool type --delay 20 "$1"
  wait_until "no journal was written" has_journal
  sleep 2
  kill -9 "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

# The recovery question, answered with Return (Yes, the default).
answer_recovery() {
  wait_for_window "Quillmere"
  QUESTION=$(xdotool search --onlyvisible --name '^Quillmere$' | head -n1)
  snapshot "$1"
  key Return
}

other_box() {
  local win
  win=$(xdotool search --onlyvisible --name '^Quillmere$' 2>/dev/null | head -n1)
  [ -n "$win" ] && [ "$win" != "$QUESTION" ]
}

printf 'alpha\nbeta\n' >"$DOCS/doc.txt"
start_app "$DOCS/doc.txt"
wait_for_title "TOrvane - doc"
type_and_kill "typed "
[ "$(cat "$DOCS/doc.txt")" = "$(printf 'alpha\nbeta')" ] || fail "the file changed before a save"

launch_app "$DOCS/doc.txt"
answer_recovery question
wait_window_gone "Quillmere"
find_main_window
wait_for_title "TOrvane - doc"
focus_main
key ctrl+s
wait_for_content "$DOCS/doc.txt" "$(printf 'typed alpha\nbeta')"
exit_app
[ "$(journal_count)" -eq 0 ] || fail "a clean exit left a journal: $(ls "$JOURNALS")"

# Another program changed the file since: the typed text is kept apart.
start_app "$DOCS/doc.txt"
wait_for_title "TOrvane - doc"
type_and_kill "more "
printf 'changed outside\n' >"$DOCS/doc.txt"
launch_app "$DOCS/doc.txt"
answer_recovery changed-question
wait_until "no word that the file changed" other_box
snapshot changed-told
key Return
wait_window_gone "Quillmere"
find_main_window
wait_for_title "TOrvane - New File"
save_as "$DOCS/rescued.txt"
wait_for_content "$DOCS/rescued.txt" "$(printf 'Line 1:\nmore ')"
[ "$(cat "$DOCS/doc.txt")" = "changed outside" ] || fail "the changed file was touched"
exit_app
[ "$(journal_count)" -eq 0 ] || fail "the rescued document's save left a journal: $(ls "$JOURNALS")"

# A new document, never saved.
start_app
wait_for_title "TOrvane - New File"
type_and_kill "fresh"
launch_app
answer_recovery new-question
wait_window_gone "Quillmere"
find_main_window
save_as "$DOCS/fresh.txt"
wait_for_content "$DOCS/fresh.txt" "fresh"
exit_app
[ "$(journal_count)" -eq 0 ] || fail "journals left: $(ls "$JOURNALS")"
echo "passed"
