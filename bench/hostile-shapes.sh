#!/usr/bin/env bash
# Documents shaped to make the signing path work harder than their size,
# each posted to Firmar (one CGI process, as the web server runs it) next to
# a generated 6 MB envelope: one element with 1,000,000 attributes, 100,000
# namespace declarations on one element (with 100,000 children using them),
# 5,000,000 character references, 200,000 entity declarations and
# references. Prints each shape's time per input byte against the
# envelope's (goal: at most 5) and its peak memory against its size (goal:
# at most 10); medians of RUNS runs, shapes and envelope alternating.
#   bench/hostile-shapes.sh [RUNS]      (build dir: $QUELVO_BINARY_DIR or build)
#   SHAPES="attributes entities" bench/hostile-shapes.sh   for some shapes only
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${QUELVO_BINARY_DIR:-build}
certs=tests/fixtures/certs
shapes=${SHAPES:-"attributes namespaces charrefs entities"}
[ -x "$build/quelvo" ] || { echo "build $build/quelvo first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time missing (package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$PWD/$certs/signer.p12" >"$work/Firma.cfg"

make_shape() {
  python3 - "$1" <<'EOF'
import sys
shape = sys.argv[1]
out = sys.stdout
if shape == "attributes":
    out.write("<a" + "".join(' a%d="v"' % i for i in range(1000000)) + "><b/></a>")
elif shape == "namespaces":
    out.write("<a" + "".join(' xmlns:p%d="urn:x%d"' % (i, i % 7) for i in range(100000)) + ">")
    out.write("".join("<p%d:b/>" % i for i in range(100000)) + "</a>")
elif shape == "charrefs":
    out.write("<a><b>" + "&#233;" * 5000000 + "</b></a>")
elif shape == "entities":
    out.write("<!DOCTYPE a [" + "".join('<!ENTITY e%d "v%d">' % (i, i) for i in range(200000)) + "]>")
    out.write("<a><b>" + "".join("&e%d;" % i for i in range(200000)) + "</b></a>")
EOF
}

# The document as the one file of a multipart/form-data body.
multipart_body() {
  printf -- '--quelvoBOUNDARY\r\nContent-Disposition: form-data; name="file"; filename="doc.xml"\r\nContent-Type: text/xml\r\n\r\n'
  cat "$1"
  printf -- '\r\n--quelvoBOUNDARY--\r\n'
}

# firmar BODY: one Firmar request; prints "elapsed_ns peak_KiB", and fails
# unless the answer holds a signature.
firmar() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/mem" env -i SERVER_PROTOCOL=HTTP/1.1 PATH_INFO=/Firmar REQUEST_METHOD=POST \
    CONTENT_TYPE="multipart/form-data; boundary=quelvoBOUNDARY" CONTENT_LENGTH="$(stat -c %s "$1")" \
    QUELVO_CONFIG_DIR="$work" "$build/quelvo" <"$1" >"$work/answer"
  end=$(date +%s%N)
  grep -q '</Signature>' "$work/answer" || { echo "no signature for $1:" >&2; head -c 400 "$work/answer" >&2; exit 1; }
  echo "$((end - start)) $(tail -1 "$work/mem")"
}

bash bench/make-envelope.sh 6000000 >"$work/envelope.xml"
multipart_body "$work/envelope.xml" >"$work/envelope.body"
firmar "$work/envelope.body" >/dev/null  # warm the page cache

echo "Firmar, whole processes, median of $runs runs; time/byte and peak/input against the 6 MB envelope"
printf '%-12s %11s %10s %9s %10s %11s %11s\n' shape bytes ms ns/byte "peak KiB" "time/byte" peak/input
: >"$work/envelope.runs"
for shape in $shapes; do
  make_shape "$shape" >"$work/$shape.xml"
  multipart_body "$work/$shape.xml" >"$work/$shape.body"
  : >"$work/$shape.runs"
  for ((i = 0; i < runs; i++)); do
    firmar "$work/envelope.body" >>"$work/envelope.runs"
    firmar "$work/$shape.body" >>"$work/$shape.runs"
  done
done
# Each shape against the median of all the envelope's runs.
median_of() { sort -n -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
env_bytes=$(stat -c %s "$work/envelope.xml")
env_ns=$(median_of "$work/envelope.runs" 1)
env_kib=$(median_of "$work/envelope.runs" 2)
row() {
  awk -v name="$1" -v bytes="$2" -v ns="$3" -v kib="$4" -v env_per_byte="$(awk -v n="$env_ns" -v b="$env_bytes" 'BEGIN { print n / b }')" \
    'BEGIN { printf "%-12s %11d %10.0f %9.1f %10d %11.2f %11.2f\n", name, bytes, ns / 1e6, ns / bytes, kib, (ns / bytes) / env_per_byte, kib * 1024 / bytes }'
}
row envelope "$env_bytes" "$env_ns" "$env_kib"
for shape in $shapes; do
  row "$shape" "$(stat -c %s "$work/$shape.xml")" "$(median_of "$work/$shape.runs" 1)" "$(median_of "$work/$shape.runs" 2)"
done
echo "goals: time/byte at most 5, peak/input at most 10"
