# Another program changes the open file: with no unsaved changes the window
# reloads it when activated again; with unsaved changes it asks first, and
# Yes reloads. What the memo holds is checked through Save As.
source "$(dirname "$0")/lib.sh"
printf 'as opened\n' >"$DOCS/doc.txt"
start_app "$DOCS/doc.txt"
wait_for_title "TOrvane - doc"
printf 'written by another program\n' >"$DOCS/doc.txt"
deactivate_main
focus_main
save_as "$DOCS/first.txt"
wait_for_title "TOrvane - first"
cmp "$DOCS/doc.txt" "$DOCS/first.txt" || fail "not reloaded: $(cat "$DOCS/first.txt")"

focus_main
xdotool type --delay 20 "unsaved "
printf 'written again\n' >"$DOCS/first.txt"
deactivate_main
focus_main
wait_for_window "Quillmere"
snapshot reload-question
key alt+y
wait_window_gone "Quillmere"
focus_main
save_as "$DOCS/second.txt"
wait_for_title "TOrvane - second"
cmp "$DOCS/first.txt" "$DOCS/second.txt" || fail "Yes did not reload: $(cat "$DOCS/second.txt")"
exit_app
echo "passed"
