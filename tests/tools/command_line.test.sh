# quelvo-tool's one command-line convention: --help on every command, the
# version, how XML files are decoded (XML's rules, or --upload-encoding),
# "-" for standard input, -o FILE, and the exit statuses.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
key=(--pfx "$certs/signer.p12" --password quelvo-test)

status_of() { local s=0; "$@" > "$work/out" 2> "$work/err" || s=$?; echo "$s"; }

# Every command answers --help with its usage on standard output and exit 0.
commands=$("$tool" --help | sed -n 's/^  \([a-z0-9-]*\) .*/\1/p')
[ "$(echo "$commands" | wc -l)" -ge 15 ] || fail "the command list: $commands"
for command in $commands; do
  expect_eq "$command --help: exit" "$(status_of "$tool" "$command" --help)" 0
  grep -q "^usage: quelvo-tool $command " "$work/out" || fail "$command --help: no usage line"
  expect_eq "$command: unknown option" "$(status_of "$tool" "$command" --no-such-option)" 2
  grep -q "^$command: unknown option --no-such-option$" "$work/err" || fail "$command: message $(cat "$work/err")"
done
# ... and the manual page documents every command and every option.
manual="$QUELVO_SOURCE_DIR/packaging/man/quelvo-tool.1"
roff() { sed 's/-/\\-/g' <<<"$1"; }
for command in $commands; do
  grep -qF -- "$(roff "$command") " "$manual" || fail "quelvo-tool(1) lacks the command $command"
  for option in $("$tool" "$command" --help | sed -n '/^options:/,/^$/s/^  \(-[-a-z0-9]*\).*/\1/p'); do
    grep -qF -- "$(roff "$option")" "$manual" || fail "quelvo-tool(1) lacks $command $option"
  done
done
expect_eq "tool version" "$("$tool" --version)" "quelvo-tool $(sed -n 's/^project(quelvo VERSION \([0-9.]*\).*/\1/p' "$QUELVO_SOURCE_DIR/CMakeLists.txt")"
expect_eq "program version" "$(env -u GATEWAY_INTERFACE "$QUELVO_BINARY_DIR/quelvo" --version)" "$("$tool" --version | sed 's/-tool//')"

# Decoding: no declaration and no byte order mark is UTF-8 for every command
# that reads XML; --upload-encoding reads it in the ANSI code page, as the
# service reads an upload.
printf '<r><n>Zo\xc3\xab</n><Compl_Fiscal_Data>x</Compl_Fiscal_Data></r>' > "$work/zoe.xml"
export QUELVO_ANSI_CODEPAGE=windows-1252
while IFS='|' read -r label args; do
  # shellcheck disable=SC2086
  eval "set -- $args"
  xml=$("$tool" "$@" "$work/zoe.xml")
  upload=$("$tool" "$@" --upload-encoding "$work/zoe.xml")
  [[ "$xml" == *"Zoë"* || "$xml" == *"Zo&#235;"* || "$label" == digest ]] || fail "$label: not read as UTF-8: $xml"
  [ "$xml" != "$upload" ] || fail "$label: --upload-encoding changed nothing"
  [[ "$upload" != *"Zoë"* ]] || fail "$label: --upload-encoding read UTF-8"
done <<TABLE
c14n|c14n
sign|sign ${key[*]}
sign stream|sign --form stream ${key[*]}
sign-cfe|sign-cfe ${key[*]}
sign-dgi|sign-dgi ${key[*]}
signed-info|signed-info
signed-info --dae|signed-info --dae
digest|digest --hash-node
encrypt-complement|encrypt-complement --recipient $certs/signer-cert.pem
soap-envelope|soap-envelope --kova
TABLE
expect_eq "the upload reading" "$("$tool" c14n --upload-encoding "$work/zoe.xml" | head -c 12)" "<r><n>ZoÃ«"
printf '<r>Zo\xeb</r>' > "$work/latin1.xml"
expect_eq "not UTF-8: exit" "$(status_of "$tool" signed-info "$work/latin1.xml")" 2
printf '<?xml version="1.0" encoding="ISO-8859-1"?><r>Zo\xeb</r>' > "$work/declared.xml"
expect_eq "declared encoding" "$("$tool" c14n "$work/declared.xml")" "<r>Zoë</r>"
printf '\xff\xfe<\0r\0>\0\xeb\0<\0/\0r\0>\0' > "$work/utf16.xml"
expect_eq "byte order mark" "$("$tool" c14n "$work/utf16.xml")" "<r>ë</r>"

# c14n writes the canonical bytes alone, as xmllint does.
printf '\xef\xbb\xbf<?xml version="1.0"?>\n<!--c-->\n<a b="1"   a="2"><e/></a>' > "$work/c14n.xml"
expect_eq "c14n against xmllint" "$("$tool" c14n --method xcmCanonComment "$work/c14n.xml" | od -An -tx1)" "$(xmllint --c14n "$work/c14n.xml" | od -An -tx1)"

# "-" is standard input, for documents and for files named by options.
expect_eq "document from stdin" "$("$tool" c14n - < "$work/declared.xml")" "<r>Zoë</r>"
expect_eq "certificate from stdin" "$("$tool" cert-info --file - < "$certs/signer-cert.pem" | head -1)" "Loaded: true"

# -o FILE: the output goes to FILE, which a failed command leaves alone.
"$tool" c14n -o "$work/out.xml" "$work/declared.xml" > "$work/stdout"
expect_eq "-o: file" "$(cat "$work/out.xml")" "<r>Zoë</r>"
expect_eq "-o: nothing on stdout" "$(wc -c < "$work/stdout")" 0
expect_eq "-o after a failure: exit" "$(status_of "$tool" signed-info --output "$work/out.xml" "$work/latin1.xml")" 2
expect_eq "-o after a failure: file kept" "$(cat "$work/out.xml")" "<r>Zoë</r>"
expect_eq "-o: no temporary file left" "$(ls "$work" | grep -c tmp- || true)" 0
"$tool" verify -o "$work/report" "$work/declared.xml" || true
expect_eq "-o with exit 1 keeps the report" "$(cat "$work/report")" "Signatures: none found"

# The exit statuses: 0 done, 1 reported false, 2 an error.
expect_eq "exit 0" "$(status_of "$tool" cert-info --file "$certs/signer-cert.pem")" 0
expect_eq "exit 1: not loaded" "$(status_of "$tool" cert-info --pfx "$certs/signer.p12" --password wrong)" 1
expect_eq "exit 2: usage" "$(status_of "$tool" sign "$work/zoe.xml")" 2
grep -q '^usage: quelvo-tool sign ' "$work/err" || fail "usage error without the usage line"
expect_eq "exit 2: two passwords" "$(status_of "$tool" sign "${key[@]}" --password-file - "$work/zoe.xml")" 2
expect_eq "exit 2: missing file" "$(status_of "$tool" sign-cert-text "$work/none.xml")" 2
expect_eq "exit 2: no command" "$(status_of "$tool")" 2

[ "$failed" -eq 0 ] && echo "command_line: all passed"
exit "$failed"
