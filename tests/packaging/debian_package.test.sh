# The Debian package from end to end, as an operator meets it: build it,
# check it with lintian, install it with dpkg, start the service exactly as
# its units say (through systemd-socket-activate, as systemd does not run
# here), sign a document through lighttpd configured with the packaged
# example, check the request log line, and purge it leaving nothing behind.
# Needs root (CI runs as root); skipped otherwise.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "debian_package: skipped, needs root"
  exit 0
fi
version=$(sed -n 's/^project(quelvo VERSION \([0-9.]*\).*/\1/p' "$QUELVO_SOURCE_DIR/CMakeLists.txt")
deb="$QUELVO_BINARY_DIR/quelvo_${version}_amd64.deb"
unit_dir=/lib/systemd/system
service_pid=""
server_pid=""
cleanup() {
  for pid in $server_pid $service_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  dpkg --purge quelvo >/dev/null 2>&1 || true
  rm -rf "$work"
}
# A machine where quelvo is installed for real (or its configuration kept)
# keeps it and its keys.
status=$(dpkg-query -W -f='${db:Status-Status}' quelvo 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
  echo "debian_package: skipped, the package quelvo is installed on this machine"
  exit 0
fi
trap cleanup EXIT

cmake --build "$QUELVO_BINARY_DIR" --target package >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
[ -f "$deb" ] || { echo "FAIL: no $deb"; exit 1; }
dpkg-deb --field "$deb" Depends | grep -q 'libssl3\|libc6' || fail "dependencies not computed: $(dpkg-deb --field "$deb" Depends)"
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
dpkg -L quelvo | sort >"$work/files"
expect_eq "/etc/quelvo" "$(stat -c '%U:%G %a' /etc/quelvo)" "root:quelvo 750"
expect_eq "system user" "$(getent passwd quelvo | cut -d: -f7)" "/usr/sbin/nologin"
for f in /usr/bin/quelvo-tool /usr/lib/cgi-bin/quelvo /usr/share/man/man1/quelvo-tool.1.gz /usr/share/man/man8/quelvo.8.gz \
         /usr/share/doc/quelvo/examples/nginx.conf /usr/share/doc/quelvo/examples/lighttpd.conf \
         /usr/share/doc/quelvo/examples/apache.conf $unit_dir/quelvo.socket $unit_dir/quelvo.service; do
  [ -e "$f" ] || fail "not installed: $f"
done
expect_eq "conffiles" "$(dpkg-query -W -f='${Conffiles}' quelvo | awk '{print $1}' | xargs)" "/etc/quelvo/quelvo.conf"
systemd-analyze verify "$unit_dir/quelvo.socket" "$unit_dir/quelvo.service" >"$work/verify" 2>&1 || fail "systemd-analyze verify: $(cat "$work/verify")"
rating=$(systemd-analyze security --offline=yes "$unit_dir/quelvo.service" 2>&1 | sed -n 's/.*Overall exposure level for quelvo.service: [0-9.]* \([A-Z]*\).*/\1/p')
[[ "$rating" == OK || "$rating" == SAFE ]] || fail "security rating '$rating'"

# A key for the service: the package's Firma.cfg is the service's own file.
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Quelvo package test" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out /etc/quelvo/keys/test.p12 -passout pass:s3cret-pass
chown quelvo:quelvo /etc/quelvo/keys/test.p12
printf 'FILENAME=/etc/quelvo/keys/test.p12\r\nPASSWORD=s3cret-pass\r\n' > /etc/quelvo/Firma.cfg
serial=$(openssl x509 -in "$work/cert.pem" -noout -serial | cut -d= -f2)

# The service as its units describe it.
unit() { sed -n "s/^$2=//p" "$unit_dir/$1"; }
socket=$(unit quelvo.socket ListenStream)
mkdir -p -m "$(unit quelvo.socket DirectoryMode)" "$(dirname "$socket")"
rm -f "$socket"
env_args=()
for assignment in $(unit quelvo.service Environment); do env_args+=(-E "$assignment"); done
(
  cd "$(unit quelvo.service WorkingDirectory)"
  exec env -i PATH=/usr/bin:/bin systemd-socket-activate -l "$socket" "${env_args[@]}" \
    setpriv --reuid="$(unit quelvo.service User)" --regid="$(unit quelvo.service Group)" --init-groups \
    --no-new-privs $(unit quelvo.service ExecStart)
) 2>"$work/service.log" &
service_pid=$!
for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
chown "$(unit quelvo.socket SocketUser):$(unit quelvo.socket SocketGroup)" "$socket"
chmod "$(unit quelvo.socket SocketMode)" "$socket"

# lighttpd as the web server's user, with the packaged example.
port=$((20000 + RANDOM % 40000))
cat >"$work/lighttpd.conf" <<CONF
server.document-root = "$work"
server.bind = "127.0.0.1"
server.port = $port
server.username = "www-data"
server.groupname = "www-data"
include "/usr/share/doc/quelvo/examples/lighttpd.conf"
CONF
chmod 755 "$work"
lighttpd -D -f "$work/lighttpd.conf" &
server_pid=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

curl -s --data-binary @"$QUELVO_SOURCE_DIR/examples/cfe.xml" -H 'Content-Type: application/xml' \
  -o "$work/signed.xml" -w '%{http_code}' "http://127.0.0.1:$port/quelvo/Firmar" >"$work/status" || true
expect_eq "signing status" "$(cat "$work/status")" 200
xmlsec1 --verify --trusted-pem "$work/cert.pem" "$work/signed.xml" >/dev/null 2>&1 || fail "the signed document does not verify"
line=$(grep 'route=Firmar' "$work/service.log" | tail -1)
in=$(wc -c <"$QUELVO_SOURCE_DIR/examples/cfe.xml")
[[ "$line" =~ ^20[0-9-]+T[0-9:.]+Z\ route=Firmar\ status=200\ in=$in\ out=[1-9][0-9]*\ key=default\ serial=$serial\ ms=[0-9.]+$ ]] ||
  fail "log line: '$line' (serial $serial, in $in)"
# Words of the document that cannot occur in the log's hex certificate serial.
if grep -q 's3cret-pass\|Compa\|TipoCFE\|cfe\.dgi' "$work/service.log"; then fail "the log shows a secret or the document"; fi

# An upgrade (the same package again) keeps a changed conffile and the stored configuration.
echo 'QUELVO_LOG=debug' >>/etc/quelvo/quelvo.conf
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
grep -q '^QUELVO_LOG=debug' /etc/quelvo/quelvo.conf || fail "the upgrade replaced quelvo.conf"
grep -q 's3cret-pass' /etc/quelvo/Firma.cfg || fail "the upgrade lost Firma.cfg"

# Purge: nothing of the package or the service stays.
for pid in $server_pid $service_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
server_pid="" service_pid=""
rm -f "$socket"
dpkg --purge quelvo >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
[ ! -e /etc/quelvo ] || fail "purge left /etc/quelvo: $(ls -la /etc/quelvo)"
left=$(while read -r f; do if [ -f "$f" ]; then echo "$f"; fi; done <"$work/files")
expect_eq "files left after purge" "$left" ""

[ "$failed" -eq 0 ] && echo "debian_package: all passed"
exit "$failed"
