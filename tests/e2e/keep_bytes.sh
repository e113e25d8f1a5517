# A binary file and a Windows-1252 file come back byte for byte from a save
# with no edit; a character Windows-1252 holds is written in it, one it
# can't hold brings the question before the file becomes UTF-8, and No
# leaves the file as it was. The characters come through the clipboard: keys
# typed outside the keyboard map are not reliable on a busy X server.
source "$(dirname "$0")/lib.sh"

hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
has_bytes() { [ "$(hex "$1")" = "$2" ]; }
# wait_for_bytes PATH HEX: PATH holds exactly the bytes HEX.
wait_for_bytes() { wait_until "$1 holds $(hex "$1"), expected $2" has_bytes "$1" "$2"; }
inode_changed() { [ "$(stat -c %i "$1")" != "$2" ]; }

cp /bin/ls "$DOCS/ls.bin"
start_app "$DOCS/ls.bin"
wait_for_title "TOrvane - ls"
focus_main
inode=$(stat -c %i "$DOCS/ls.bin")
key ctrl+s
wait_until "the save did not replace the file" inode_changed "$DOCS/ls.bin" "$inode"
cmp /bin/ls "$DOCS/ls.bin" || fail "an unedited save changed the binary file"
exit_app

printf '\xe2\x82\xac\xe4\xb8\xad' >"$DOCS/chars.txt"    # the euro sign, then a Chinese character
printf '\x93quoted\x94\r\nnext' >"$DOCS/quotes.txt"    # Windows-1252
original=9371756f746564940d0a6e657874
start_app "$DOCS/chars.txt"
wait_for_title "TOrvane - chars"
focus_main
key ctrl+a ctrl+c
open_with_dialog "$DOCS/quotes.txt"
wait_for_title "TOrvane - quotes"
focus_main
key ctrl+End ctrl+v BackSpace ctrl+s
wait_for_bytes "$DOCS/quotes.txt" "${original}80"
key ctrl+z ctrl+s
wait_for_window "Quillmere"
[ -n "${KEEP_BYTES_SHOT:-}" ] && import -window root "$KEEP_BYTES_SHOT"
key n
wait_window_gone "Quillmere"
focus_main
has_bytes "$DOCS/quotes.txt" "${original}80" || fail "No to the question still wrote the file"
key ctrl+s
wait_for_window "Quillmere"
key alt+y
wait_for_bytes "$DOCS/quotes.txt" e2809c71756f746564e2809d0d0a6e657874e282ace4b8ad
exit_app
echo "passed"
