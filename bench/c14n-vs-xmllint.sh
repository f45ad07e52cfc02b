#!/usr/bin/env bash
# Load plus canonical save of a generated 6 MB CFE submission envelope:
# `quelvo-tool c14n` against `xmllint --c14n` on the same file, whole
# processes, alternating runs. Prints the median time ratio and the peak
# memory of each (GNU time). Target: ratio at most 0.3, memory no higher.
#   bench/c14n-vs-xmllint.sh [BUILD_DIR]      RUNS=9 to change the run count
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-9}
tool=$build/quelvo-tool
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 1; }
command -v xmllint >/dev/null || { echo "xmllint missing (libxml2-utils)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time missing (package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
envelope=$work/envelope.xml
bash bench/make-envelope.sh 6000000 > "$envelope"

# Same canonical text first: ours after the byte order mark and declaration.
"$tool" c14n "$envelope" > "$work/ours"
xmllint --c14n "$envelope" > "$work/theirs"
cmp -s "$work/ours" "$work/theirs" || { echo "outputs differ" >&2; exit 1; }

source bench/side-by-side.sh

: > "$work/results"
for _ in $(seq "$runs"); do
  read -r qt qc qm < <(measure "$tool" c14n "$envelope")
  read -r xt xc xm < <(measure xmllint --c14n "$envelope")
  echo "$qt $xt $qm $xm $qc $xc" >> "$work/results"
done

summarize "$work/results" "envelope: $(awk -v s="$(stat -c %s "$envelope")" 'BEGIN { printf "%.1f MB", s / 1e6 }')" \
  "quelvo-tool c14n" "xmllint --c14n" " (target <= 0.3)"
