#!/usr/bin/env bash
# A document that refers to an external entity is refused by every command
# that reads documents, with the entity and its system identifier named, and
# nothing is fetched: a listener on the entity's address sees no connection.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

port_file="$work/port" log="$work/connections"
python3 - "$port_file" "$log" <<'PY' &
import socket, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(5)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
while True:
    c, _ = s.accept(); open(sys.argv[2], "a").write("connection\n"); c.close()
PY
listener=$!
trap 'kill $listener 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$port_file")/world.txt"

printf '<!DOCTYPE doc [<!ENTITY ent1 "Hello"><!ENTITY ent2 SYSTEM "%s">]>\n<doc>&ent1;, &ent2;!</doc>\n' "$url" >"$work/doc.xml"
message="entity [ent2] is external (\"$url\"); external entities are never read"
for command in "c14n" "verify" "sign --pfx $certs/signer.p12 --password quelvo-test" \
               "sign --form stream --pfx $certs/signer.p12 --password quelvo-test" \
               "sign-cfe --pfx $certs/signer.p12 --password quelvo-test"; do
  rc=0
  # shellcheck disable=SC2086
  "$tool" $command "$work/doc.xml" >"$work/out" 2>"$work/err" || rc=$?
  expect_eq "$command: exit" "$rc" 2
  grep -qF -- "$message" "$work/err" || grep -qF -- "Reference to external entity 'ent2'" "$work/err" ||
    fail "$command: no clear message: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$command wrote output"
done
[ -s "$log" ] && fail "something was fetched from $url"

exit $failed
