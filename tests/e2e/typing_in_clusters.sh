# Typed keys land between whole characters and Tab types a tab: after
# "cafe" and a combining accent, four steps right and X keep the accent on
# its e; Tab then Space go into the text, not to the window's check box; a
# step into a pair of flags and Y keep both flags whole.
source "$(dirname "$0")/lib.sh"
printf 'cafe\xcc\x81!\n\xf0\x9f\x87\xab\xf0\x9f\x87\xb7\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5\n' >"$DOCS/clusters.txt"
start_app "$DOCS/clusters.txt"
wait_for_title "TOrvane - clusters"
focus_main
key ctrl+Home Right Right Right Right
xdotool type --delay 60 "X"
key Tab space Down Home Right
xdotool type --delay 60 "Y"
key ctrl+s
expected=$(printf 'cafe\xcc\x81X\t !\n\xf0\x9f\x87\xab\xf0\x9f\x87\xb7Y\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5\n' | od -An -tx1)
saved_as_expected() { [ "$(od -An -tx1 <"$DOCS/clusters.txt")" = "$expected" ]; }
wait_until "saved bytes: $(od -An -tx1 <"$DOCS/clusters.txt"), expected: $expected" saved_as_expected
exit_app
echo "passed"
