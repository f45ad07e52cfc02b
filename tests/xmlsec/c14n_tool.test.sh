# quelvo-tool c14n: options, output bytes and errors, with xmllint as the
# judge of the canonical text.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
hex() { od -An -tx1 | tr -d ' \n'; }

printf '<?xml version="1.0" encoding="ISO-8859-1"?>\r\n<!--top-->\r\n<a x='"'"'1'"'"' b="\xe9">T\r<c:d xmlns:c="urn:c"><!--in--></c:d></a>' > "$work/latin1.xml"

expect_eq "default method: xcmCanon in UTF-8, the canonical bytes alone" \
  "$("$tool" c14n "$work/latin1.xml" | hex)" \
  "$(printf '<a b="\xc3\xa9" x="1">T\n<c:d xmlns:c="urn:c"></c:d></a>' | hex)"
expect_eq "with comments, against xmllint" \
  "$("$tool" c14n --method xcmCanonComment "$work/latin1.xml")" \
  "$(xmllint --c14n "$work/latin1.xml")"
expect_eq "1.1: no declaration" \
  "$("$tool" c14n --method xcmCanonComment_v1_1 "$work/latin1.xml" | head -c 9)" "<!--top--"
expect_eq "plain form keeps what was read, declaration included, no byte order mark" \
  "$("$tool" c14n --method xcmNone "$work/latin1.xml" | hex)" \
  "$(printf '<?xml version="1.0" encoding="utf-8"?>\n<!--top-->\n<a x='"'"'1'"'"' b="\xc3\xa9">T\n<c:d xmlns:c="urn:c"><!--in--></c:d></a>' | hex)"
expect_eq "--no-normalize-nel keeps CR" \
  "$("$tool" c14n --no-normalize-nel "$work/latin1.xml" | tail -n 1)" \
  '<a b="é" x="1">T&#xD;<c:d xmlns:c="urn:c"></c:d></a>'

# Without a declaration the default encoding decides how bytes are read.
printf '<a>\xe9</a>' > "$work/bare.xml"
expect_eq "--default-encoding ISO-8859-1" \
  "$("$tool" c14n --default-encoding ISO-8859-1 "$work/bare.xml" | hex)" "$(printf '<a>\xc3\xa9</a>' | hex)"

expect_eq "--element: the first element of that name, subtree form, no mark" \
  "$("$tool" c14n --element c:d --method xcmCanonComment "$work/latin1.xml")" \
  '<c:d xmlns:c="urn:c"><!--in--></c:d>'
expect_eq "--element, exclusive" \
  "$("$tool" c14n --element c:d --method xcmExclCanon "$work/latin1.xml")" '<c:d xmlns:c="urn:c"></c:d>'

# --inclusive-prefixes, judged by the JDK's exclusive canonicalizer: the
# whole document and the subtree of one element.
exports=(--add-exports java.xml.crypto/com.sun.org.apache.xml.internal.security=ALL-UNNAMED
         --add-exports java.xml.crypto/com.sun.org.apache.xml.internal.security.c14n=ALL-UNNAMED)
javac -d "$work/java" "${exports[@]}" "$QUELVO_SOURCE_DIR/tests/xmlsec/java/SubtreeCanonicalizer.java"
printf '<!--top--><r xmlns="urn:d" xmlns:p="urn:p" xmlns:q="urn:q" xmlns:z="urn:z"><p:e><f q:a="1"/></p:e><!--c--></r>' \
  >"$work/prefixes.xml"
exc="http://www.w3.org/2001/10/xml-exc-c14n#"
while IFS='|' read -r label path algorithm prefixes args; do
  printf '%s\t%s\t%s\t%s\t%s\n' "$work/prefixes.xml" "$path" "$algorithm" "$prefixes" "$work/jdk.out" \
    | java "${exports[@]}" -cp "$work/java" SubtreeCanonicalizer
  # shellcheck disable=SC2086
  "$tool" c14n $args --inclusive-prefixes "$prefixes" "$work/prefixes.xml" >"$work/ours.out"
  expect_eq "--inclusive-prefixes: $label" "$(cat "$work/ours.out")" "$(cat "$work/jdk.out")"
done <<CASES
whole document||$exc|#default p|--method xcmExclCanon
whole document with comments||${exc}WithComments|z q|--method xcmExclCanonComment
subtree|0|$exc|#default q|--method xcmExclCanon --element p:e
CASES
grep -q 'xmlns:z="urn:z"' "$work/jdk.out" && fail "the subtree case should not render z"
printf '%s' "$("$tool" c14n --method xcmExclCanon --inclusive-prefixes z "$work/prefixes.xml")" | grep -q '<r xmlns="urn:d" xmlns:z="urn:z">' \
  || fail "--inclusive-prefixes z: z not rendered on the root"

# Errors: exit 2, the message on stderr, nothing on stdout.
check_error() {  # LABEL EXPECTED-MESSAGE ARGS...
  local label=$1 message=$2 status=0
  shift 2
  "$tool" c14n "$@" > "$work/out" 2> "$work/err" || status=$?
  expect_eq "$label: exit status" "$status" 2
  expect_eq "$label: message" "$(cat "$work/err")" "$message"
}
printf '<a><b></a>' > "$work/bad.xml"
check_error "syntax error" \
  "XML parse error at position 10 (0xA): TElXMLDOMElement: closing tag name mismatch: [b] vs [a]" "$work/bad.xml"
check_error "missing file" "Cannot open file \"$work/none.xml\". No such file or directory" "$work/none.xml"
check_error "unknown method" "c14n: unknown method xcmFoo" --method xcmFoo "$work/bare.xml"
check_error "no such element" "c14n: no element z" --default-encoding ISO-8859-1 --element z "$work/bare.xml"
check_error "prefix list with an inclusive method" \
  "c14n: --inclusive-prefixes needs --method xcmExclCanon or xcmExclCanonComment" --inclusive-prefixes p "$work/bare.xml"

[ "$failed" -eq 0 ] && echo "c14n_tool: all passed"
exit "$failed"
