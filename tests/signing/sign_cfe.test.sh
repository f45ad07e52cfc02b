#!/usr/bin/env bash
# quelvo-tool sign-cfe and sign-dgi on varied CFE documents and envelopes:
# the returned one-line texts verify with xmlsec1 and the JDK as they stand;
# in an envelope each signed CFE, taken out on its own, verifies; bad input
# gets exit code 2, a message and no output. Also quelvo-tool text.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/signing/documents.sh"

source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
key=(--pfx "$certs/signer.p12" --password quelvo-test)

write_test_documents "$work/in"
# A CFE with a multi-line address and a tab in its text, indented with tabs.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<CFE xmlns="http://cfe.dgi.gub.uy" version="1.0">\n\t<eTck>\n\t\t<Encabezado>\n\t\t\t<Receptor><DirRecep>Calle Río Negro 1234\nApto 5</DirRecep><Nota>a\tb</Nota></Receptor>\n\t\t</Encabezado>\n\t</eTck>\n</CFE>\n' \
  >"$work/in/multiline.xml"
# A prefixed CFE declared in Latin-1, with accents.
printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<ns0:CFE xmlns:ns0="http://cfe.dgi.gub.uy" version="1.0"><ns0:eFact><ns0:Encabezado><ns0:RznSoc>Compa\xf1\xeda \xd1and\xfa</ns0:RznSoc></ns0:Encabezado></ns0:eFact></ns0:CFE>\n' \
  >"$work/in/latin1-prefixed.xml"
# Already signed at its root (by quelvo-tool sign).
"$tool" sign "${key[@]}" "$work/in/cfe-default-ns.xml" >"$work/in/signed-at-root.xml"
# A small envelope: cover, three CFE, indentation, an xsi declaration on the root.
"$QUELVO_SOURCE_DIR/bench/make-envelope.sh" 4000 >"$work/envelope.xml"

signed=()
for doc in "$work"/in/*.xml; do
  name=$(basename "$doc" .xml)
  for command in sign-cfe sign-dgi; do
    out="$work/$name.$command.xml"
    "$tool" $command "${key[@]}" "$doc" >"$out" || { fail "$name: $command failed"; continue; }
    # Signed at the root already: returned as it stands.
    [[ ($name == signed-at-root || $name == old-signature) && $command == sign-cfe ]] && continue
    signed+=("$out")
    # One line, a final newline, no declaration.
    [[ $(wc -l <"$out") -eq 1 ]] && ! grep -q $'\t\|\r\|<?xml' "$out" || fail "$name: $command output is not one line without declaration"
  done
done
# xmlsec1 cannot canonicalise the entity reference the plain form keeps.
xmlsec1_set=()
for f in "${signed[@]}"; do [[ $f == */comments-doctype.sign-cfe.xml ]] || xmlsec1_set+=("$f"); done
verify_signed_xmlsec1 "$certs/ca.pem" "${xmlsec1_set[@]}" || failed=1
verify_signed_jdk "${signed[@]}" || failed=1

grep -q '<DirRecep>Calle Río Negro 1234&#10;Apto 5</DirRecep><Nota>a&#9;b</Nota>' "$work/multiline.sign-cfe.xml" ||
  fail "multiline: line break and tab in content not kept as references"
grep -q '<ns0:eFact><ns0:TmstFirma>[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]Z</ns0:TmstFirma><ns0:Encabezado><ns0:RznSoc>Compañía Ñandú<' \
  "$work/latin1-prefixed.sign-cfe.xml" || fail "latin1-prefixed: stamp or accented text"
grep -q '<TmstFirma>2026-12-16T09:00:00-03:00</TmstFirma>' "$work/envelope-crlf.sign-cfe.xml" ||
  grep -q '<ns0:TmstFirma>2026-12-16T09:00:00-03:00</ns0:TmstFirma>' "$work/envelope-crlf.sign-cfe.xml" || fail "envelope-crlf: existing stamp changed"
digest() { grep -o '<DigestValue>[^<]*' "$1"; }
[[ $(digest "$work/in/signed-at-root.xml") == $(digest "$work/signed-at-root.sign-cfe.xml") ]] &&
  ! grep -q TmstFirma "$work/signed-at-root.sign-cfe.xml" || fail "signed-at-root: not returned unchanged"

# The envelope, signed once and then again: each signed CFE verifies on its own.
classes=$(verify_java_class_dir)
[ -f "$classes/ExtractCfe.class" ] && [ "$classes/ExtractCfe.class" -nt "$QUELVO_SOURCE_DIR/tests/verify/ExtractCfe.java" ] ||
  javac -d "$classes" "$QUELVO_SOURCE_DIR/tests/verify/ExtractCfe.java"
"$tool" sign-cfe "${key[@]}" "$work/envelope.xml" >"$work/envelope.once.xml" || fail "envelope: sign-cfe failed"
"$tool" sign-cfe "${key[@]}" "$work/envelope.once.xml" >"$work/envelope.twice.xml" || fail "envelope: second sign-cfe failed"
for pass in once twice; do
  mkdir -p "$work/$pass"
  mapfile -t parts < <(java -cp "$classes" ExtractCfe "$work/envelope.$pass.xml" "$work/$pass")
  [[ ${#parts[@]} -eq 1 ]] || fail "envelope ($pass): ${#parts[@]} signed CFE, expected 1"
  verify_signed "$certs/ca.pem" "${parts[@]}" || failed=1
done
[[ $(grep -o '<Signature xmlns=' "$work/envelope.twice.xml" | wc -l) -eq 2 ]] || fail "envelope: not two signatures after signing twice"
! grep -q 'TmstFirma>[^<]*Z<' "$work/envelope.once.xml" || fail "envelope: stamped"

# Bad input: exit code 2, a message, nothing on standard output.
printf '' >"$work/empty.xml"
printf '<CFE><eTck></CFE>' >"$work/broken.xml"
printf '<CFE xmlns="http://cfe.dgi.gub.uy"/>' >"$work/childless.xml"
bad() {  # bad LABEL EXPECTED_MESSAGE COMMAND...
  local label=$1 message=$2 status=0
  shift 2
  "$@" >"$work/bad.out" 2>"$work/bad.err" || status=$?
  [[ $status -eq 2 ]] || fail "$label: exit code $status, expected 2"
  [[ ! -s "$work/bad.out" ]] || fail "$label: wrote output"
  grep -q -e "$message" "$work/bad.err" || fail "$label: message $(cat "$work/bad.err")"
}
for command in sign-cfe sign-dgi; do
  bad "$command empty file" 'Line: ' "$tool" $command "${key[@]}" "$work/empty.xml"
  bad "$command broken document" 'Line: ' "$tool" $command "${key[@]}" "$work/broken.xml"
  bad "$command no private key" 'Certificado no tiene clave privada' \
    "$tool" $command --pfx "$certs/nokey.p12" --password quelvo-test "$work/in/multiline.xml"
  bad "$command missing file" 'Cannot open file' "$tool" $command "${key[@]}" "$work/nothere.xml"
done
bad "sign-cfe root without child" 'no child element' "$tool" sign-cfe "${key[@]}" "$work/childless.xml"
# The password from standard input.
echo quelvo-test | "$tool" sign-cfe --pfx "$certs/signer.p12" --password-file - "$work/in/multiline.xml" >/dev/null ||
  fail "sign-cfe with --password-file -"

# quelvo-tool text: each transform on a file and on standard input.
[[ $(printf 'Año ½ – €' | "$tool" text --esc-latin1) == 'A&#241;o &#189; – €' ]] || fail "text --esc-latin1"
printf '  Peña & Cía <S.A.>' >"$work/name.txt"
[[ $("$tool" text --ascii-fold "$work/name.txt") == 'Pena &amp; Cia S.A.' ]] || fail "text --ascii-fold"
[[ $("$tool" text --ascii-fold --max 6 "$work/name.txt") == 'Pena' ]] || fail "text --ascii-fold --max"
[[ $(printf 'ÁRBOL & árbol´' | "$tool" text --ascii-fold-xml -) == 'ARBOL &amp; arbol' ]] || fail "text --ascii-fold-xml"
bad "text on bytes that are not UTF-8" 'not UTF-8' "$tool" text --esc-latin1 "$work/in/latin1.xml"
bad "text --max without --ascii-fold" '--max' "$tool" text --esc-latin1 --max 3 "$work/name.txt"

exit $failed
