#!/usr/bin/env bash
# The signing commands refuse RSA keys under 2048 bits, and --min-rsa-bits
# lowers the floor to no less than 1024: what a lowered floor signs verifies
# with the same floor.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

printf '<CFE xmlns="http://cfe.dgi.gub.uy"><eTck><Dato>1</Dato></eTck></CFE>' >"$work/doc.xml"
printf '<EnvioCFE xmlns="http://cfe.dgi.gub.uy"><Caratula><RUCEmisor>210000000019</RUCEmisor><CantCFE/></Caratula><CFE><eTck><Dato>1</Dato></eTck></CFE></EnvioCFE>' >"$work/envelope.xml"
printf '<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/"><soapenv:Body><a>1</a></soapenv:Body></soapenv:Envelope>' >"$work/soap.xml"

# run EXIT COMMAND PFX [OPTIONS...] FILE: exit status, and on failure the
# message and no output.
run() {
  local want=$1 command=$2 pfx=$3 rc=0
  shift 3
  "$tool" "$command" --pfx "$certs/$pfx" --password quelvo-test "$@" >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" = "$want" ] || fail "$command $pfx $*: exit $rc, expected $want: $(cat "$work/err")"
}

for command in sign sign-cfe sign-dgi sign-soap sign-envelope; do
  doc=("$work/doc.xml") where=""
  [ "$command" = sign-soap ] && doc=("$work/soap.xml")
  # The test keys carry no RUT, so the envelope's cover cannot name it; the
  # message names the CFE that failed.
  [ "$command" = sign-envelope ] && doc=(--allow-other-rut "$work/envelope.xml") where="CFE 1: "
  run 2 "$command" weak512.p12 "${doc[@]}"
  expect_eq "$command 512 bits" "$(cat "$work/err")" "${where}Weak key (512 bits): signing takes an RSA key of at least 2048 bits"
  [ -s "$work/out" ] && fail "$command wrote output for a weak key"
  run 2 "$command" weak1024.p12 "${doc[@]}"
  expect_eq "$command 1024 bits" "$(cat "$work/err")" "${where}Weak key (1024 bits): signing takes an RSA key of at least 2048 bits"
  run 0 "$command" weak1024.p12 --min-rsa-bits 1024 "${doc[@]}"
  run 2 "$command" weak512.p12 --min-rsa-bits 1024 "${doc[@]}"
done

# What a lowered floor signed verifies under the same floor, and is weak
# under the default one.
run 0 sign weak1024.p12 --min-rsa-bits 1024 "$work/doc.xml"
cp "$work/out" "$work/signed.xml"
"$tool" verify --trusted-pem "$certs/ca.pem" --min-rsa-bits 1024 "$work/signed.xml" >"$work/verdict" ||
  fail "verify --min-rsa-bits 1024: $(cat "$work/verdict")"
rc=0; "$tool" verify --trusted-pem "$certs/ca.pem" "$work/signed.xml" >"$work/verdict" || rc=$?
expect_eq "verify of a 1024-bit signature" "$rc $(head -1 "$work/verdict" | cut -d';' -f1)" "1 Signature 1: invalid: weak key (1024 bits)"

# The same for each CFE of an envelope.
run 0 sign-envelope weak1024.p12 --min-rsa-bits 1024 --allow-other-rut "$work/envelope.xml"
cp "$work/out" "$work/envelope.signed.xml"
"$tool" verify --per-cfe --trusted-pem "$certs/ca.pem" --min-rsa-bits 1024 "$work/envelope.signed.xml" >"$work/verdict" ||
  fail "verify --per-cfe --min-rsa-bits 1024: $(cat "$work/verdict")"
rc=0; "$tool" verify --per-cfe --trusted-pem "$certs/ca.pem" "$work/envelope.signed.xml" >"$work/verdict" || rc=$?
expect_eq "verify --per-cfe of a 1024-bit signature" "$rc $(cat "$work/verdict")" "1 CFE 1: invalid: weak key (1024 bits)"

# The floor never goes under 1024 bits, and takes only numbers.
run 2 sign signer.p12 --min-rsa-bits 512 "$work/doc.xml"
expect_eq "floor of 512" "$(cat "$work/err")" "The least RSA key size cannot be under 1024 bits (512 given)"
run 2 sign signer.p12 --min-rsa-bits 2k "$work/doc.xml"
grep -q -- '--min-rsa-bits takes a number of bits, not "2k"' "$work/err" || fail "floor of 2k: $(cat "$work/err")"

exit $failed
