# GetData, SetData by form and by multipart upload, and the error page,
# through lighttpd and curl.
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
e2e_start

e2e_expect "GetData without a configuration" \
  "200 No existe $E2E_CONFIG_DIR/Firma.cfg - " "$(e2e_request "$E2E_URL/GetData")"

e2e_expect "SetData from a form answers an empty 200" \
  "200 " "$(e2e_request --data 'filename=%2Fcerts%2Fa+b.p12&password=p%25w' "$E2E_URL/setdata")"
e2e_expect "the file holds both lines, CR LF" \
  "FILENAME=/certs/a b.p12"$'\r'$'\n'"PASSWORD=p%w"$'\r' "$(cat "$E2E_CONFIG_DIR/Firma.cfg")"
e2e_expect "only its owner may read it" "600" "$(stat -c %a "$E2E_CONFIG_DIR/Firma.cfg")"
e2e_expect "GetData in other case shows the file name, never the password" \
  "200 /certs/a b.p12 - ********" "$(e2e_request "$E2E_URL/getdata")"

e2e_expect "SetData from a multipart form" \
  "200 " "$(e2e_request -F 'FILENAME=/m.p12' -F 'password=' "$E2E_URL/SETDATA")"
e2e_expect "GetData after it" "200 /m.p12 - " "$(e2e_request "$E2E_URL/GetData")"

page='<html><body><h1>Internal Application Error</h1>'$'\r\n''<p>Invalid URL encoded character (%&lt;&gt;) at position 10'$'\r\n''<p><hr width="100%"><i>/setdata</i></body></html>'
e2e_expect "a malformed escape gets the escaped 500 page" \
  "500 $page" "$(e2e_request --data 'filename=%<>' "$E2E_URL/setdata")"
e2e_expect "and the stored file is unchanged" "200 /m.p12 - " "$(e2e_request "$E2E_URL/GetData")"

e2e_expect "other paths reach Firmar" \
  "200 No existe archivo \"/m.p12\"" "$(e2e_request "$E2E_URL/GetData/x")"

e2e_expect "a Path-Info header does not choose the action" \
  "200 No existe archivo \"/m.p12\"" \
  "$(e2e_request -H 'Path-Info: /setdata' --data 'filename=/evil.p12' "$E2E_URL")"
e2e_expect "so the configuration is unchanged" "200 /m.p12 - " "$(e2e_request "$E2E_URL/GetData")"

e2e_finish
