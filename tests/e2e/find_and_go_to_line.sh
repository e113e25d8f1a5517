# Find a word from the keyboard, go on to its next match, type over it and
# save: only that match changes. Then Go to Line 500 and type there: the
# text lands at the start of line 500. The find bar and the status bar are
# in the screenshots the run leaves.
source "$(dirname "$0")/lib.sh"

has_line() { [ "$(sed -n "$2p" "$1")" = "$3" ]; }

printf 'a needle b needle c needle\n' >"$DOCS/find.txt"
start_app "$DOCS/find.txt"
wait_for_title "TOrvane - find"
focus_main
key ctrl+f
xdotool type --delay 60 needle
key Return
snapshot find-bar
key Escape x ctrl+s
wait_for_content "$DOCS/find.txt" "a needle b x c needle"
exit_app

seq 1 1000 | sed 's/^/line /' >"$DOCS/lines.txt"
start_app "$DOCS/lines.txt"
wait_for_title "TOrvane - lines"
focus_main
key ctrl+g
wait_for_window "Go to Line"
xdotool type --delay 60 500
key Return
wait_window_gone "Go to Line"
focus_main
key at ctrl+s
wait_until "line 500 did not get the typed character" has_line "$DOCS/lines.txt" 500 "@line 500"
has_line "$DOCS/lines.txt" 499 "line 499" || fail "line 499 changed"
snapshot status-bar
exit_app
echo "passed"
