# A setdata killed before its rename leaves its temporary file, with the new
# password in it: a FastCGI process removes such files when it starts, and
# leaves every other file alone.
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
E2E_MODE=fastcgi
E2E_FASTCGI_PROCESSES=1
e2e_start
first=$(e2e_fastcgi_pids)
printf 'FILENAME=/x.p12\r\nPASSWORD=secret\r\n' >"$E2E_CONFIG_DIR/.Firma.cfg.Ab12Cd"
printf 'kept\n' >"$E2E_CONFIG_DIR/.Firma.cfg.kept"

# The server starts another process for the one that died; the request it
# answers comes after its start.
kill -9 "$first"
for attempt in $(seq 1 100); do
  answer=$(e2e_request "$E2E_URL/GetData")
  [ "${answer%% *}" = 200 ] && [ -n "$(e2e_fastcgi_pids)" ] && [ "$(e2e_fastcgi_pids)" != "$first" ] && break
  sleep 0.1
done
e2e_expect "another process answers" "200 other" \
  "${answer%% *} $([ "$(e2e_fastcgi_pids)" != "$first" ] && echo other || echo same)"
e2e_expect "the leftover with the password is gone" "gone" \
  "$([ -e "$E2E_CONFIG_DIR/.Firma.cfg.Ab12Cd" ] && echo there || echo gone)"
e2e_expect "another file is kept" "kept" "$(cat "$E2E_CONFIG_DIR/.Firma.cfg.kept")"

e2e_finish
