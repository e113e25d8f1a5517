# The mouse as a user works it: a triple-click takes a whole line with its
# break; a double-click and a drag take whole words from line to line; a
# drag held below the window, the pointer still, goes on scrolling and
# selecting to the end of a 500-line file.
source "$(dirname "$0")/lib.sh"
for i in $(seq 500); do echo "word word word word word word"; done >"$DOCS/lines.txt"
start_app "$DOCS/lines.txt"
wait_for_title "TOrvane - lines"
focus_main

# Rows by the memo's top left corner, 14 pixels apart: the second line,
# then, once it is gone, the third and the fifth.
xdotool mousemove --window "$MAIN_WIN" 48 109 click --repeat 3 --delay 80 1
xdotool type --delay 60 "X"
# The second press of the double-click is held for the drag.
xdotool mousemove --window "$MAIN_WIN" 48 123 click 1 sleep 0.08 mousedown 1 sleep 0.1 \
  mousemove --window "$MAIN_WIN" 60 140 sleep 0.1 mousemove --window "$MAIN_WIN" 48 151 sleep 0.1 mouseup 1
xdotool type --delay 60 "Z"
key ctrl+s
words_joined() {
  [ "$(wc -l <"$DOCS/lines.txt")" -eq 497 ] &&
    [ "$(sed -n 2p "$DOCS/lines.txt")" = "Xword word word word word word" ] &&
    sed -n 3p "$DOCS/lines.txt" | grep -Eq '^(word )*Z( word)*$' &&
    [ "$(sed -n 3p "$DOCS/lines.txt" | grep -o word | wc -l)" -eq 5 ] &&
    [ "$(sed -n 4p "$DOCS/lines.txt")" = "word word word word word word" ]
}
wait_until "saved: $(head -n 5 "$DOCS/lines.txt")" words_joined

# From the start of the first line to below the window, where the pointer
# stays without moving while the button is held.
height=$(xdotool getwindowgeometry "$MAIN_WIN" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
xdotool mousemove --window "$MAIN_WIN" 9 95 mousedown 1
xdotool mousemove --window "$MAIN_WIN" 60 $((height + 60))
sleep 3
xdotool mouseup 1
xdotool type --delay 60 "Y"
key ctrl+s
wait_for_content "$DOCS/lines.txt" "Y"
exit_app
echo "passed"
