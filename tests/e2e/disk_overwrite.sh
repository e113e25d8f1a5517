# Another program changes the file while it has unsaved changes here: Ctrl+S
# asks before replacing that change, and No writes nothing. The window asks
# about that change once: activating it again asks nothing more.
source "$(dirname "$0")/lib.sh"
printf 'as opened\n' >"$DOCS/doc.txt"
start_app "$DOCS/doc.txt"
wait_for_title "TOrvane - doc"
focus_main
xdotool type --delay 20 "typed here "
printf 'written by another program\n' >"$DOCS/doc.txt"
key ctrl+s
wait_for_window "Quillmere"
snapshot overwrite-question
key n
wait_window_gone "Quillmere"
[ "$(cat "$DOCS/doc.txt")" = "written by another program" ] || fail "No wrote the file: $(cat "$DOCS/doc.txt")"
[ "$(title)" = "TOrvane - doc" ] || fail "title: $(title)"
# The change was asked about: activating the window asks nothing, and the
# next question is the one about unsaved changes.
focus_main
key alt+f x
wait_for_window "My Caption"
key n
wait_app_ended
[ "$(cat "$DOCS/doc.txt")" = "written by another program" ] || fail "the file changed at exit: $(cat "$DOCS/doc.txt")"
echo "passed"
