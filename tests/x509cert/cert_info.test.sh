# quelvo-tool cert-info and store-list against what the openssl command line
# reports for the same files.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
field() { sed -n "s/^$1: //p" "$2"; }

# The value of the last attribute of a short name in openssl's multi-line name.
name_field() { sed -n "s/^ *$2=//p" <<<"$1" | tail -n 1; }

compare_with_openssl() {  # LABEL PEM OUTPUT
  local label=$1 pem=$2 out=$3
  local subject issuer text
  subject=$(openssl x509 -in "$pem" -noout -subject -nameopt sep_multiline,utf8,sname,-esc_msb)
  issuer=$(openssl x509 -in "$pem" -noout -issuer -nameopt sep_multiline,utf8,sname,-esc_msb)
  text=$(openssl x509 -in "$pem" -noout -serial -startdate -enddate -dateopt iso_8601 -text)
  local -A fields=([CommonName]=CN [Country]=C [Email]=emailAddress [Locality]=L
                   [Organization]=O [OrganizationUnit]=OU [State]=ST)
  for name in "${!fields[@]}"; do
    expect_eq "$label Subject.$name" "$(field "Subject.$name" "$out")" \
      "$(name_field "$subject" "${fields[$name]}")"
    expect_eq "$label Issuer.$name" "$(field "Issuer.$name" "$out")" \
      "$(name_field "$issuer" "${fields[$name]}")"
  done
  local serial
  serial=$(sed -n 's/^serial=//p' <<<"$text")
  # A serial with its top bit set is shown with the 00 that makes it unsigned.
  case $serial in [89A-F]*) serial="00$serial" ;; esac
  expect_eq "$label SerialNumber" "$(field SerialNumber "$out")" "$serial"
  expect_eq "$label Subject.SerialNumber" "$(field Subject.SerialNumber "$out")" "$serial"
  # openssl writes the decimal form itself for serials that fit in 64 bits.
  local decimal
  decimal=$(sed -n 's/^ *Serial Number: \([0-9]*\) (0x.*/\1/p' <<<"$text")
  [ -z "$decimal" ] || expect_eq "$label SerialNumberDec" "$(field SerialNumberDec "$out")" "$decimal"
  expect_eq "$label ValidFrom" "$(field ValidFrom "$out")Z" "$(sed -n 's/^notBefore=//p' <<<"$text")"
  expect_eq "$label ValidTo" "$(field ValidTo "$out")Z" "$(sed -n 's/^notAfter=//p' <<<"$text")"
}

# The PKCS #12 files as an exporting Windows machine or a CA makes them.
for p12 in signer.p12 signer-legacy.p12; do
  "$tool" cert-info --pfx "$certs/$p12" --password quelvo-test >"$work/out" || fail "$p12 exit $?"
  compare_with_openssl "$p12" "$certs/signer-cert.pem" "$work/out"
  expect_eq "$p12 Loaded" "$(field Loaded "$work/out")" true
  expect_eq "$p12 HasPrivateKey" "$(field HasPrivateKey "$work/out")" true
  expect_eq "$p12 Rut" "$(field Rut "$work/out")" 210000000019
  expect_eq "$p12 SerialNumberDec" "$(field SerialNumberDec "$work/out")" 28772997619311
done
for pem in ca.pem persona.pem topbit.pem expired.pem future.pem; do
  "$tool" cert-info --file "$certs/$pem" >"$work/out" || fail "$pem exit $?"
  compare_with_openssl "$pem" "$certs/$pem" "$work/out"
done
"$tool" cert-info --file "$certs/topbit.pem" >"$work/out"
expect_eq "topbit decimal" "$(field SerialNumberDec "$work/out")" \
  907731025107597235683664447326448265688571187490

# The names and their order.
"$tool" cert-info --file "$certs/signer.der" >"$work/out"
expect_eq "line names" "$(cut -d: -f1 "$work/out" | tr '\n' ' ')" \
  "Loaded HasPrivateKey ValidFrom ValidTo SerialNumber SerialNumberDec Rut $(
    for p in Subject Issuer; do
      for f in CommonName FullName Country Email Locality Organization OrganizationUnit State \
               SerialNumber SerialNumberDec UniqueID; do printf '%s.%s ' $p $f; done
    done)"

# Exit status: 0 loaded, 1 not loaded, 2 raised with the message on stderr.
status() { set +e; "$@" >"$work/out" 2>"$work/err"; echo $?; set -e; }
expect_eq "wrong password" "$(status "$tool" cert-info --pfx "$certs/signer.p12" --password x)" 1
expect_eq "wrong password Loaded" "$(field Loaded "$work/out")" false
expect_eq "wrong password CN" "$(field Subject.CommonName "$work/out")" ""
expect_eq "no certificate" "$(status "$tool" cert-info --pfx "$certs/keyonly.p12" --password quelvo-test)" 2
expect_eq "no certificate message" "$(cat "$work/err")" "No certificate found"
expect_eq "missing file" "$(status "$tool" cert-info --pfx "$work/none.p12" --password x)" 2
grep -q "^Cannot open file \"$work/none.p12\"\. " "$work/err" || fail "missing file message: $(cat "$work/err")"
expect_eq "unknown content" "$(status "$tool" cert-info --file "$certs/signer.key")" 1
printf 'quelvo-test\n' >"$work/pass"
expect_eq "password file" "$(status "$tool" cert-info --pfx "$certs/signer.p12" --password-file "$work/pass")" 0
expect_eq "base64 with spaces" "$(status "$tool" cert-info --base64 <(sed 's/^/ /' "$certs/signer.b64"))" 2
expect_eq "base64 message" "$(cat "$work/err")" "Invalid certificate data"
expect_eq "base64" "$(status "$tool" cert-info --base64 "$certs/signer.b64")" 0

# --save writes a bundle that openssl reads back to the same certificate.
"$tool" cert-info --pfx "$certs/signer.p12" --password quelvo-test --save "$work/out.p7b" >"$work/out"
expect_eq "Saved" "$(field Saved "$work/out")" true
openssl pkcs7 -inform DER -in "$work/out.p7b" -print_certs | openssl x509 -outform DER >"$work/back.der"
cmp -s "$work/back.der" "$certs/signer.der" || fail "saved bundle does not hold the certificate"
"$tool" cert-info --file "$certs/signer.der" --save "$work/no/such/dir.p7b" >"$work/out"
expect_eq "Saved to a missing folder" "$(field Saved "$work/out")" false

# Without the legacy provider the modern export still opens; the legacy one does not.
mkdir "$work/no-modules"
OPENSSL_MODULES="$work/no-modules" "$tool" cert-info --pfx "$certs/signer.p12" --password quelvo-test \
  >"$work/out" || fail "modern export without the legacy provider"
set +e
OPENSSL_MODULES="$work/no-modules" "$tool" cert-info --pfx "$certs/signer-legacy.p12" \
  --password quelvo-test >"$work/out" 2>&1
expect_eq "legacy export without the legacy provider" $? 1
set -e

# The store: a directory named by QUELVO_CERT_STORE, read in file-name order.
mkdir "$work/MY"
cp "$certs/signer-nopass.p12" "$work/MY/a.pfx"
cp "$certs/twin.pem" "$work/MY/b.pem"
cp "$certs/expired.pem" "$work/MY/c.pem"
cp "$certs/topbit.pem" "$work/MY/d.pem"
cp "$certs/topbit.key" "$work/MY/d.key"
export QUELVO_CERT_STORE="$work/MY"
expect_eq "store-list" "$("$tool" store-list | tr '\n' '|')" \
  "Compañía Ñandú S.A.|Compañía Ñandú S.A.|Compañía Ñandú S.A.|Quelvo Test CA|Serie Alta|"
expect_eq "store-list --vigentes --pk" "$("$tool" store-list --vigentes --pk | tr '\n' '|')" \
  "Compañía Ñandú S.A.|Serie Alta|"
"$tool" cert-info --store-cn "Compañía Ñandú S.A." >"$work/out"
expect_eq "store-cn serial" "$(field SerialNumber "$work/out")" 0A01
"$tool" cert-info --store-rut 210000000019 >"$work/out"
expect_eq "store-rut FullName" "$(field Subject.FullName "$work/out")" "Firma sin contraseña"
expect_eq "store-rut key" "$(field HasPrivateKey "$work/out")" true
expect_eq "store-cn other case" "$(status "$tool" cert-info --store-cn "compañía ñandú s.a.")" 1
QUELVO_CERT_STORE="$work/none" "$tool" store-list >"$work/out"
expect_eq "missing store" "$(cat "$work/out")" ""

[ "$failed" -eq 0 ] || { echo "failures above" >&2; exit 1; }
echo "cert-info: all checks passed"
