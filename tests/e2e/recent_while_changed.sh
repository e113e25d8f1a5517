# The road of one event: a recent file chosen while the document is changed,
# Yes to the question, the new document saved under a name typed into the Save
# dialog, then the chosen file opens with its text in the memo.
source "$(dirname "$0")/lib.sh"
printf 'the chosen text\n' >"$DOCS/chosen.txt"
printf '[RecentFiles]\nFile0=%s\n' "$DOCS/chosen.txt" >"$APP_DIR/Options.ini"
start_app
focus_main
xdotool type --delay 20 "draft words"
key alt+1
wait_for_window "My Caption"
key alt+y
answer_file_dialog "Save As" "$DOCS/draft.txt"
wait_for_title "TOrvane - chosen"
[ "$(cat "$DOCS/draft.txt")" = "draft words" ] || fail "draft.txt holds: $(cat "$DOCS/draft.txt")"
# What the memo holds, written out by Save As.
focus_main
key alt+f a
answer_file_dialog "Save As" "$DOCS/copy.txt"
wait_for_title "TOrvane - copy"
cmp "$DOCS/chosen.txt" "$DOCS/copy.txt" || fail "the memo did not show the chosen file"
exit_app
echo "passed"
