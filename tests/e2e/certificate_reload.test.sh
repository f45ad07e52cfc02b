# The signing certificate follows the configuration: after SetData names
# another PKCS #12 file, after the file is replaced in place and after the
# password changes, the next signing request of every process uses what is
# configured now, never a certificate kept from before.
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
certs="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
cfe="$QUELVO_SOURCE_DIR/examples/cfe.xml"
e2e_start

# A second signer with its own certificate and password.
openssl pkcs12 -export -in "$certs/persona.pem" -inkey "$certs/persona.key" \
  -passout pass:otra-clave -out "$E2E_WORK_DIR/persona.p12"
der_base64() { openssl x509 -in "$1" -outform DER | base64 -w0; }
signer_cert=$(der_base64 "$certs/signer-cert.pem")
persona_cert=$(der_base64 "$certs/persona.pem")

# The certificates carried by the answers to four signing requests (the
# answer itself when it carries none), each once, so that with several
# processes each is likely to answer once.
signing_certs() {
  local i
  for i in 1 2 3 4; do
    { curl -s --max-time 30 -F "file=@$cfe" "$E2E_URL/Firmar" | tr -d '\r\n'; echo; } |
      LC_ALL=C sed -n 's|.*<X509Certificate>\([^<]*\)</X509Certificate>.*|\1|p;t;p'
  done | sort -u
}

curl -s --max-time 30 --data-urlencode "filename=$certs/signer.p12" --data 'password=quelvo-test' "$E2E_URL/setdata"
e2e_expect "the configured certificate signs" "$signer_cert" "$(signing_certs)"

curl -s --max-time 30 --data-urlencode "filename=$E2E_WORK_DIR/persona.p12" --data 'password=otra-clave' \
  "$E2E_URL/setdata"
e2e_expect "after SetData names another file, its certificate signs" "$persona_cert" "$(signing_certs)"

# Same path and password, other contents.
openssl pkcs12 -export -in "$certs/signer-cert.pem" -inkey "$certs/signer.key" \
  -passout pass:otra-clave -out "$E2E_WORK_DIR/next.p12"
mv "$E2E_WORK_DIR/next.p12" "$E2E_WORK_DIR/persona.p12"
e2e_expect "after the file is replaced in place, the new one signs" "$signer_cert" "$(signing_certs)"

curl -s --max-time 30 --data-urlencode "filename=$E2E_WORK_DIR/persona.p12" --data 'password=otra' \
  "$E2E_URL/setdata"
e2e_expect "a wrong password is refused, not served from memory" "No se pudo cargar PFX" "$(signing_certs)"

e2e_finish
