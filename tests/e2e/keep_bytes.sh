# A binary file and a Windows-1252 file come back byte for byte from a save
# with no edit; a character Windows-1252 holds is written in it, one it
# can't hold brings the question before the file becomes UTF-8, and No
# leaves the file as it was.
source "$(dirname "$0")/lib.sh"

# wait_for_bytes PATH HEX: PATH holds exactly the bytes HEX.
wait_for_bytes() {
  for _ in $(seq 50); do
    [ "$(od -An -tx1 -v "$1" | tr -d ' \n')" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$1 holds $(od -An -tx1 -v "$1" | tr -d ' \n'), expected $2"
}

cp /bin/ls "$DOCS/ls.bin"
start_app "$DOCS/ls.bin"
wait_for_title "TOrvane - ls"
focus_main
before=$(stat -c %Y.%y "$DOCS/ls.bin")
key ctrl+s
for _ in $(seq 50); do [ "$(stat -c %Y.%y "$DOCS/ls.bin")" != "$before" ] && break; sleep 0.1; done
cmp /bin/ls "$DOCS/ls.bin" || fail "an unedited save changed the binary file"
exit_app

printf '\x93quoted\x94\r\nnext' >"$DOCS/quotes.txt"
start_app "$DOCS/quotes.txt"
wait_for_title "TOrvane - quotes"
focus_main
key ctrl+End
xdotool type --delay 40 '€'
key ctrl+s
wait_for_bytes "$DOCS/quotes.txt" 9371756f746564940d0a6e65787480
xdotool type --delay 40 '中'
key ctrl+s
wait_for_window "Quillmere"
[ -n "${KEEP_BYTES_SHOT:-}" ] && import -window root "$KEEP_BYTES_SHOT"
key n
sleep 0.3
wait_for_bytes "$DOCS/quotes.txt" 9371756f746564940d0a6e65787480
focus_main
key ctrl+s
wait_for_window "Quillmere"
key alt+y
wait_for_bytes "$DOCS/quotes.txt" e2809c71756f746564e2809d0d0a6e657874e282ace4b8ad
exit_app
echo "passed"
