# The clipboard and the primary selection with another program (xclip): a
# copy of the whole document reads back as its text; a double-clicked word
# is the primary selection, which the middle button pastes; another
# program's clipboard text (CRLF breaks) and primary selection paste in with
# Ctrl+V and the middle button.
source "$(dirname "$0")/lib.sh"
for i in $(seq 8); do echo "word word word word word word"; done >"$DOCS/words.txt"
start_app "$DOCS/words.txt"
wait_for_title "TOrvane - words"
focus_main

key ctrl+a ctrl+c
clipboard_is_document() { [ "$(xclip -o -selection clipboard)" = "$(cat "$DOCS/words.txt")" ]; }
wait_until "the clipboard holds: $(xclip -o -selection clipboard 2>&1 | head -c 200)" clipboard_is_document

# A word in the second line, by the memo's top left corner.
xdotool mousemove --window "$MAIN_WIN" 48 109 click --repeat 2 --delay 80 1
primary_is_word() { [ "$(xclip -o -selection primary)" = "word" ]; }
wait_until "the primary selection holds: $(xclip -o -selection primary 2>&1 | head -c 200)" primary_is_word
# Pasted with the middle button at the start of the third line: the
# selection is read before the click moves the caret away from it.
xdotool mousemove --window "$MAIN_WIN" 9 123 click 2

printf 'from the clipboard\r\nof another' | xclip -i -selection clipboard
key ctrl+End ctrl+v
printf 'PRIMARY' | xclip -i -selection primary
xdotool mousemove --window "$MAIN_WIN" 9 95 click 2
key ctrl+s
expected="$(
  printf 'PRIMARYword word word word word word\nword word word word word word\nwordword word word word word word\n'
  for i in $(seq 5); do echo "word word word word word word"; done
  printf 'from the clipboard\nof another'
)"
saved() { [ "$(cat "$DOCS/words.txt")" = "$expected" ]; }
wait_until "saved: $(head -c 300 "$DOCS/words.txt")" saved
exit_app
echo "passed"
