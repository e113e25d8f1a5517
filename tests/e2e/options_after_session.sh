# Options.ini after a session: the list is written most recent first, in the
# file's own line-break style, and every other byte of the file stays.
source "$(dirname "$0")/lib.sh"
echo alpha >"$DOCS/a.txt"
echo beta >"$DOCS/b.txt"
printf '\xef\xbb\xbf; kept by hand\r\n[Window]\r\nLeft = 10\r\n\r\n[RecentFiles]\r\nFile0=%s\r\n' "$DOCS/a.txt" \
  >"$APP_DIR/Options.ini"
start_app
open_with_dialog "$DOCS/b.txt"
wait_for_title "TOrvane - b"
exit_app
printf '\xef\xbb\xbf; kept by hand\r\n[Window]\r\nLeft = 10\r\n\r\n[RecentFiles]\r\nFile0=%s\r\nFile1=%s\r\n' \
  "$DOCS/b.txt" "$DOCS/a.txt" >"$WORK/expected.ini"
cmp "$WORK/expected.ini" "$APP_DIR/Options.ini" || fail "Options.ini: $(od -c "$APP_DIR/Options.ini" | head -20)"
[ "$(ls -A "$APP_DIR" | tr '\n' ' ')" = "Options.ini quillmere " ] || fail "left in the program's folder: $(ls -A "$APP_DIR")"
echo "passed"
