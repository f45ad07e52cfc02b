# Checks signed documents with independent verifiers: xmlsec1, the JDK's
# XML signature API and, for SOAP messages, Apache WSS4J. Source this file;
# needs QUELVO_SOURCE_DIR and QUELVO_BINARY_DIR.

# The signature checked is the last XML Signature element directly under the
# document element: a document may keep an older prefixed signature before it.
VERIFY_XPATH="/*/*[local-name()='Signature' and namespace-uri()='http://www.w3.org/2000/09/xmldsig#'][last()]"

# Apache WSS4J and what it needs (Debian's libwss4j-java).
WSS4J_CLASSPATH=/usr/share/java/wss4j.jar:/usr/share/java/xmlsec.jar:/usr/share/java/commons-logging.jar:/usr/share/java/slf4j-api.jar:/usr/share/java/slf4j-nop.jar

# Compiles the Java helpers (the verifiers, and the signer that makes test
# signatures) into the build directory once.
verify_java_class_dir() {
  local dir="$QUELVO_BINARY_DIR/verify-java" src
  for src in "$QUELVO_SOURCE_DIR"/tests/verify/*.java; do
    local class="$dir/$(basename "$src" .java).class"
    if [ ! -f "$class" ] || [ "$src" -nt "$class" ]; then
      mkdir -p "$dir"
      javac -cp "$WSS4J_CLASSPATH" -d "$dir" "$QUELVO_SOURCE_DIR"/tests/verify/*.java >&2
      break
    fi
  done
  echo "$dir"
}

# verify_signed CA_PEM FILE...: every file must verify with both verifiers.
# Prints one line per failure; returns non-zero when any file failed.
verify_signed() {
  local ca=$1; shift
  local failed=0
  verify_signed_xmlsec1 "$ca" "$@" || failed=1
  verify_signed_jdk "$@" || failed=1
  return $failed
}

verify_signed_xmlsec1() {
  local ca=$1; shift
  local failed=0 f
  for f in "$@"; do
    if ! xmlsec1 --verify --trusted-pem "$ca" --node-xpath "$VERIFY_XPATH" "$f" >/dev/null 2>"$f.xmlsec1.log"; then
      echo "xmlsec1 rejects $f:"; sed 's/^/    /' "$f.xmlsec1.log" | head -20
      failed=1
    fi
  done
  return $failed
}

# The JDK alone: for documents xmlsec1 cannot canonicalise (entity
# references kept in the plain form).
verify_signed_jdk() {
  local failed=0 classes
  classes=$(verify_java_class_dir)
  if ! java -cp "$classes" Verify "$@" > "$QUELVO_BINARY_DIR/verify-java.log" 2>&1; then
    grep -v '^OK ' "$QUELVO_BINARY_DIR/verify-java.log" | sed 's/^/JDK: /'
    failed=1
  fi
  return $failed
}

# SOAP messages signed with WS-Security.

# verify_soap CA_PEM CERT_PEM FILE...: every message must verify with xmlsec1,
# the JDK and WSS4J. Prints one line per failure; returns non-zero when any
# file failed.
verify_soap() {
  local ca=$1 cert=$2; shift 2
  local failed=0
  verify_soap_xmlsec1 "$cert" "$@" || failed=1
  verify_soap_jdk "$@" || failed=1
  verify_soap_wss4j "$ca" "$@" || failed=1
  return $failed
}

# xmlsec1 does not follow a security token reference, so it is given the
# signer's certificate, and told that the Body's Id attributes are ids.
verify_soap_xmlsec1() {
  local cert=$1; shift
  local failed=0 f
  for f in "$@"; do
    if ! xmlsec1 --verify --pubkey-cert-pem "$cert" \
        --id-attr:Id "http://schemas.xmlsoap.org/soap/envelope/:Body" \
        --id-attr:Id "http://www.w3.org/2003/05/soap-envelope:Body" "$f" >/dev/null 2>"$f.xmlsec1.log"; then
      echo "xmlsec1 rejects $f:"; sed 's/^/    /' "$f.xmlsec1.log" | head -20
      failed=1
    fi
  done
  return $failed
}

# The JDK with the key from the binary security token (Verify --wss).
verify_soap_jdk() { verify_signed_jdk --wss "$@"; }

# Apache WSS4J processes the Security header with the CA in its trust store.
verify_soap_wss4j() {
  local ca=$1; shift
  local dir failed=0
  dir=$(verify_java_class_dir)
  # WSS4J logs warnings on standard error; the verdicts are on standard output.
  if ! java -cp "$WSS4J_CLASSPATH:$dir" WssVerify "$ca" "$@" > "$QUELVO_BINARY_DIR/verify-wss4j.log" \
      2>"$QUELVO_BINARY_DIR/verify-wss4j.err"; then
    grep -v '^OK ' "$QUELVO_BINARY_DIR/verify-wss4j.log" | sed 's/^/WSS4J: /'
    failed=1
  fi
  return $failed
}
