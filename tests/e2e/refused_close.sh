# Typing, then Exit: the question names the new file under its own title;
# Cancel keeps the window and the text, No lets it close.
source "$(dirname "$0")/lib.sh"
start_app
focus_main
xdotool type --delay 20 "unsaved words"
key alt+f x
wait_for_window "My Caption"
key Escape
wait_window_gone "My Caption"
kill -0 "$APP_PID" || fail "the program ended after Cancel"
xdotool search --onlyvisible --name '^TOrvane - New File$' >/dev/null || fail "the window went after Cancel"
focus_main
key alt+f x
wait_for_window "My Caption"
key n
wait_app_ended
echo "passed"
