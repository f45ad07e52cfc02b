# Checks signed documents with two independent verifiers: xmlsec1 and the
# JDK's XML signature API. Source this file; needs QUELVO_SOURCE_DIR and
# QUELVO_BINARY_DIR.

# The signature checked is the last XML Signature element directly under the
# document element: a document may keep an older prefixed signature before it.
VERIFY_XPATH="/*/*[local-name()='Signature' and namespace-uri()='http://www.w3.org/2000/09/xmldsig#'][last()]"

# Compiles the Java helpers (the verifier, and the signer that makes test
# signatures) into the build directory once.
verify_java_class_dir() {
  local dir="$QUELVO_BINARY_DIR/verify-java" src
  for src in "$QUELVO_SOURCE_DIR"/tests/verify/*.java; do
    local class="$dir/$(basename "$src" .java).class"
    if [ ! -f "$class" ] || [ "$src" -nt "$class" ]; then
      mkdir -p "$dir"
      javac -d "$dir" "$QUELVO_SOURCE_DIR"/tests/verify/*.java >&2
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
