#!/usr/bin/env bash
# Side by side: one Firmar request of the CGI program (a whole process, as
# the web server runs it) against one `xmlsec1 --sign` with the same PKCS #12
# file on the same document (with a signature template), alternating runs.
# Prints the median time ratio and the peak memory of both, for a small CFE
# and for a submission envelope of about 6 MB; then `quelvo-tool sign-cfe` on
# a 6 MB envelope (its last CFE is signed) against xmlsec1 signing a template
# over that same CFE; last, the growth of time and peak memory with the
# number of CFEs in an envelope (500, 5,000 and 20,000).
#   bench/sign-vs-xmlsec1.sh [RUNS]      (build dir: $QUELVO_BINARY_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
build=${QUELVO_BINARY_DIR:-build}
certs=tests/fixtures/certs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$PWD/$certs/signer.p12" >"$work/Firma.cfg"

# A submission envelope of about $1 bytes, or of exactly $2 CFEs when given:
# many CFEs with indentation.
make_envelope() {
  awk -v target="$1" -v count="${2:-0}" 'BEGIN {
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<ns0:EnvioCFE xmlns:ns0=\"http://cfe.dgi.gub.uy\" version=\"1.0\">"
    print "  <ns0:Caratula version=\"1.0\"><ns0:RutReceptor>214844360018</ns0:RutReceptor><ns0:CantCFE>1</ns0:CantCFE></ns0:Caratula>"
    size = 200
    for (n = 1; count ? n <= count : size < target; n++) {
      line = sprintf("  <ns0:CFE version=\"1.0\"><ns0:eFact><ns0:Encabezado><ns0:IdDoc><ns0:TipoCFE>111</ns0:TipoCFE><ns0:Serie>A</ns0:Serie><ns0:Nro>%d</ns0:Nro><ns0:FchEmis>2026-12-16</ns0:FchEmis></ns0:IdDoc><ns0:Emisor><ns0:RznSoc>Compañía Ñandú &amp; Cía</ns0:RznSoc></ns0:Emisor><ns0:Totales><ns0:MntTotal>%d.00</ns0:MntTotal></ns0:Totales></ns0:Encabezado><ns0:Detalle><ns0:Item><ns0:NroLinDet>1</ns0:NroLinDet><ns0:NomItem>Artículo número %d</ns0:NomItem><ns0:PrecioUnitario>100.00</ns0:PrecioUnitario></ns0:Item></ns0:Detalle></ns0:eFact></ns0:CFE>", n, n * 7, n)
      print line
      size += length(line) + 1
    }
    print "</ns0:EnvioCFE>"
  }'
}

# The document with an empty signature template as the root's last child.
with_template() {
  local template='<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/><Reference URI=""><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/></Transforms><DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue/></Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature>'
  local root_end
  root_end=$(grep -o '</[^>]*>[[:space:]]*$' "$1" | tail -1)
  sed "\$s|$root_end|$template$root_end|" "$1"
}

# The envelope with the last CFE given an ID and a template referring to it
# put in as that CFE's last child.
with_cfe_template() {
  local template='<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/><Reference URI="#cfe-last"><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/></Transforms><DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue/></Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature>'
  awk -v t="$template" '{ line[NR] = $0 }
    END {
      for (i = NR; i > 0; i--) if (line[i] ~ /<\/CFE>/) { last = i; break }
      for (i = last; i > 0; i--) if (line[i] ~ /<CFE[ >]/) { first = i; break }
      for (i = 1; i <= NR; i++) {
        l = line[i]
        if (i == first) sub(/<CFE/, "<CFE ID=\"cfe-last\"", l)
        if (i == last) sub(/<\/CFE>/, t "</CFE>", l)
        print l
      }
    }' "$1"
}

# A multipart/form-data body carrying the document as its one file.
multipart_body() {
  printf -- '--quelvoBOUNDARY\r\nContent-Disposition: form-data; name="file"; filename="doc.xml"\r\nContent-Type: text/xml\r\n\r\n'
  cat "$1"
  printf -- '\r\n--quelvoBOUNDARY--\r\n'
}

now_ns() { date +%s%N; }

# measure IN OUT COMMAND...: runs the command once with standard input from
# IN and output to OUT; prints "elapsed_ns peak_kb cpu_ms". The CPU time
# (perf's task-clock, when perf may count) is steadier than the elapsed time
# on a machine that other work shares. With perf the elapsed time is its
# duration_time, from the start of the measured command to its end; the
# clock around perf would add perf's own start, some 20 ms, to both sides.
measure() {
  local in=$1 out=$2 start end cpu=0 elapsed
  shift 2
  start=$(now_ns)
  if ((have_perf)); then
    perf stat -x, -e task-clock,duration_time -o "$work/cpu" /usr/bin/time -f %M -o "$work/mem" "$@" <"$in" >"$out"
    cpu=$(awk -F, '/task-clock/ { print $1 }' "$work/cpu")
    elapsed=$(awk -F, '/duration_time/ { print $1 }' "$work/cpu")
  else
    /usr/bin/time -f %M -o "$work/mem" "$@" <"$in" >"$out"
  fi
  end=$(now_ns)
  echo "${elapsed:-$((end - start))} $(tail -1 "$work/mem") $cpu"
}
have_perf=0
perf stat -x, -e task-clock,duration_time -o /dev/null true 2>/dev/null && have_perf=1

# A web server starts the CGI program itself with the request's variables, so
# the program is timed as xmlsec1 is, with no process between: the caller's
# environment is cleared (PATH kept, for perf and time) in a subshell rather
# than by running env, whose start would be counted as quelvo's.
quelvo_once() {
  (
    for name in $(compgen -e); do [ "$name" = PATH ] || unset "$name"; done
    export SERVER_PROTOCOL=HTTP/1.1 PATH_INFO=/Firmar REQUEST_METHOD=POST \
      CONTENT_TYPE="multipart/form-data; boundary=quelvoBOUNDARY" CONTENT_LENGTH="$(stat -c %s "$work/body")" \
      QUELVO_CONFIG_DIR="$work" QUELVO_LOG=off
    measure "$work/body" "$work/quelvo.out" "$build/quelvo"
  )
}

sign_cfe_once() {
  measure /dev/null "$work/quelvo.out" "$build/quelvo-tool" sign-cfe --pfx "$certs/signer.p12" --password quelvo-test "$work/doc.xml"
}

xmlsec1_once() {
  measure /dev/null /dev/null xmlsec1 --sign --pkcs12 "$certs/signer.p12" --pwd quelvo-test "${xmlsec1_options[@]}" \
    --output "$work/xmlsec1.out" "$work/template.xml"
}

# compare LABEL DOC [cfe]: the Firmar request, or with "cfe" quelvo-tool sign-cfe.
compare() {
  local label=$1 doc=$2 quelvo=quelvo_once
  xmlsec1_options=()
  if [ "${3:-}" = cfe ]; then
    quelvo=sign_cfe_once
    cp "$doc" "$work/doc.xml"
    with_cfe_template "$doc" >"$work/template.xml"
    xmlsec1_options=(--id-attr:ID http://cfe.dgi.gub.uy:CFE)
  else
    with_template "$doc" >"$work/template.xml"
    multipart_body "$doc" >"$work/body"
  fi
  $quelvo >/dev/null  # warm the page cache for both
  xmlsec1_once >/dev/null
  grep -q '</Signature>' "$work/quelvo.out" || { echo "quelvo did not sign $label:"; head -c 600 "$work/quelvo.out"; exit 1; }
  : >"$work/pairs"
  for ((i = 0; i < runs; i++)); do
    if ((i % 2)); then
      x=$(xmlsec1_once); q=$($quelvo)
    else
      q=$($quelvo); x=$(xmlsec1_once)
    fi
    echo "$q $x" >>"$work/pairs"
  done
  [ -n "${BENCH_DEBUG:-}" ] && cat "$work/pairs" >&2
  # columns: quelvo_ns quelvo_kb quelvo_cpu_ms xmlsec1_ns xmlsec1_kb xmlsec1_cpu_ms
  awk -v label="$label" -v size="$(stat -c %s "$doc")" -v perf="$have_perf" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { n++; r[n] = $1 / $4; q[n] = $1; x[n] = $4; if ($2 > qm) qm = $2; if ($5 > xm) xm = $5
      if (perf) { rc[n] = $3 / $6; qc[n] = $3; xc[n] = $6 } }
    END {
      printf "%s, %d bytes\n", label, size
      printf "  elapsed: quelvo %.1f ms, xmlsec1 %.1f ms, median ratio %.2f\n", median(q, n) / 1e6, median(x, n) / 1e6, median(r, n)
      if (perf) printf "  CPU:     quelvo %.1f ms, xmlsec1 %.1f ms, median ratio %.2f\n", median(qc, n), median(xc, n), median(rc, n)
      printf "  peak memory: quelvo %d KB, xmlsec1 %d KB, ratio %.2f\n", qm, xm, qm / xm
    }' "$work/pairs"
}

# growth: Firmar on envelopes of 500, 5,000 and 20,000 CFEs, each run
# $growth_runs times (median); time and peak memory should grow linearly.
growth() {
  local growth_runs=${GROWTH_RUNS:-3}
  echo "growth (Firmar, median of $growth_runs runs each):"
  printf '  %8s %12s %10s %10s %12s %10s\n' CFEs bytes ms ms/MB "peak KB" peak/input
  for count in 500 5000 20000; do
    make_envelope 0 "$count" >"$work/growth.xml"
    multipart_body "$work/growth.xml" >"$work/body"
    : >"$work/growth"
    for ((i = 0; i < growth_runs; i++)); do quelvo_once >>"$work/growth"; done
    grep -q '</Signature>' "$work/quelvo.out" || { echo "quelvo did not sign $count CFEs"; exit 1; }
    sort -n "$work/growth" | awk -v count="$count" -v size="$(stat -c %s "$work/growth.xml")" '
      { t[NR] = $1; if ($2 > m) m = $2 }
      END { ms = t[int((NR + 1) / 2)] / 1e6
            printf "  %8d %12d %10.1f %10.1f %12d %10.2f\n", count, size, ms, ms / (size / 1e6), m, m * 1024 / size }'
  done
}

cp examples/cfe.xml "$work/small.xml"
[ -n "${BENCH_SMALL_ONLY:-}" ] || make_envelope 6000000 >"$work/large.xml"
echo "runs per document: $runs (alternating); ratio = quelvo time / xmlsec1 time"
compare "small CFE" "$work/small.xml"
[ -n "${BENCH_SMALL_ONLY:-}" ] || compare "6 MB envelope" "$work/large.xml"
[ -n "${BENCH_SMALL_ONLY:-}" ] || { bench/make-envelope.sh 6000000 >"$work/cfe-envelope.xml"
  compare "sign-cfe, 6 MB envelope, last CFE" "$work/cfe-envelope.xml" cfe; }
[ -n "${BENCH_SMALL_ONLY:-}" ] || growth
