# Started with a file, the window names it; a close request ends the program.
source "$(dirname "$0")/lib.sh"
printf 'first line\nsecond line\n' >"$DOCS/letter.txt"
start_app "$DOCS/letter.txt"
wait_for_title "TOrvane - letter"
exit_app
[ "$(ini_value File0)" = "$DOCS/letter.txt" ] || fail "Options.ini: $(cat "$APP_DIR/Options.ini")"
start_app "$DOCS/no such file.txt"
wait_for_title "TOrvane - New File"
exit_app
echo "passed"
