# What the tool test scripts share, sourced after `set -euo pipefail`: the
# fixture certificates, the tool, a scratch directory removed on exit, and
# `fail`, which reports a failed check and sets `failed` (the scripts exit
# with it at the end).
certs="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
tool="$QUELVO_BINARY_DIR/quelvo-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
expect_eq() { [ "$2" == "$3" ] || fail "$1: got '$2', expected '$3'"; }  # LABEL GOT EXPECTED
