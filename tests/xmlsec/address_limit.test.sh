# A process whose address space is limited (ulimit -v) still loads large
# documents: the engine's node storage takes the range it may have.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

# AddressSanitizer needs far more address space than any such limit.
if grep -q __asan_init "$tool"; then
  echo "skipped: sanitizer build"
  exit 0
fi

awk 'BEGIN { print "<r>"; for (i = 0; i < 200000; i++) printf "  <e n=\"%d\">text %d &amp; more</e>\n", i, i; print "</r>" }' \
  > "$work/large.xml"
"$tool" c14n "$work/large.xml" | md5sum > "$work/unlimited"
(ulimit -v 1000000 && "$tool" c14n "$work/large.xml" | md5sum > "$work/limited") || fail "c14n under a 1 GB address limit failed"
expect_eq "same canonical form under a 1 GB address limit" "$(cat "$work/limited")" "$(cat "$work/unlimited")"
exit $failed
