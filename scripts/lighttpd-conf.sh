#!/usr/bin/env bash
# Writes a lighttpd configuration that serves the program at /quelvo on
# 127.0.0.1, so that /quelvo/Firmar, /quelvo/setdata and /quelvo/GetData
# reach it with PATH_INFO set to the action's path.
# usage: lighttpd-conf.sh [--fastcgi[=PROCESSES]] PORT PROGRAM CONFIG_DIR WORK_DIR
#   Without --fastcgi the program runs as CGI, one process per request; with
#   it lighttpd starts PROCESSES (default 2) persistent FastCGI processes on a
#   socket in WORK_DIR and restarts any that dies.
#   CONFIG_DIR becomes QUELVO_CONFIG_DIR; WORK_DIR holds the document root,
#   the error log and uploads.
#   PINNED_LOCATIONS="/acme=acme ..." serves the program at each PREFIX too,
#   with QUELVO_KEY set to KEY there, as an operator pins a company's key to
#   its location.
set -euo pipefail
fastcgi_processes=0
case ${1:-} in
  --fastcgi) fastcgi_processes=2; shift ;;
  --fastcgi=*) fastcgi_processes=${1#--fastcgi=}; shift ;;
esac
[[ $fastcgi_processes =~ ^[0-9]+$ ]] || { echo "lighttpd-conf.sh: --fastcgi needs a number of processes" >&2; exit 2; }
port=$1 program=$2 config_dir=$3 work_dir=$4
mkdir -p "$work_dir/htdocs" "$work_dir/uploads"
codepage=${QUELVO_ANSI_CODEPAGE:-windows-1252}
# The verifier's trust anchors, when given.
trusted=""
[ -n "${QUELVO_TRUSTED_PEM:-}" ] && trusted=",
  \"QUELVO_TRUSTED_PEM\" => \"$QUELVO_TRUSTED_PEM\""

common() {
  cat <<CONF
server.bind = "127.0.0.1"
server.port = $port
server.document-root = "$work_dir/htdocs"
server.errorlog = "$work_dir/error.log"
server.upload-dirs = ( "$work_dir/uploads" )
server.max-request-size = 65536
setenv.add-environment = (
  "QUELVO_CONFIG_DIR" => "$config_dir",
  "QUELVO_ANSI_CODEPAGE" => "$codepage"$trusted
)
CONF
}

# pinned MODE: one block per PREFIX=KEY of PINNED_LOCATIONS.
pinned() {
  local location prefix key
  for location in ${PINNED_LOCATIONS:-}; do
    prefix=${location%%=*} key=${location#*=}
    if [ "$1" = cgi ]; then
      echo "alias.url += ( \"$prefix\" => \"$program\" )"
      echo "\$HTTP[\"url\"] =~ \"^$prefix(/|\$)\" {"
      echo "  cgi.assign = ( \"\" => \"\" )"
    else
      echo "\$HTTP[\"url\"] =~ \"^$prefix(/|\$)\" {"
      # The processes lighttpd started for /quelvo, on the sockets it numbered.
      local hosts=() i
      for ((i = 0; i < fastcgi_processes; i++)); do
        hosts+=("( \"socket\" => \"$work_dir/quelvo.socket-$i\", \"check-local\" => \"disable\" )")
      done
      echo "  fastcgi.server = ( \"$prefix\" => ( $(IFS=,; echo "${hosts[*]}") ) )"
    fi
    echo "  setenv.add-environment += ( \"QUELVO_KEY\" => \"$key\" )"
    echo "}"
  done
}

if [ "$fastcgi_processes" -eq 0 ]; then
  common
  cat <<CONF
server.modules = ( "mod_alias", "mod_setenv", "mod_cgi" )
alias.url = ( "/quelvo" => "$program" )
\$HTTP["url"] =~ "^/quelvo(/|\$)" {
  cgi.assign = ( "" => "" )
}
CONF
  pinned cgi
else
  # The settings reach the processes both ways: in their environment when
  # they start and with every request, as they do under CGI.
  common
  cat <<CONF
server.modules = ( "mod_setenv", "mod_fastcgi" )
fastcgi.server = ( "/quelvo" => ((
  "socket" => "$work_dir/quelvo.socket",
  "bin-path" => "$program",
  "bin-environment" => (
    "QUELVO_CONFIG_DIR" => "$config_dir",
    "QUELVO_ANSI_CODEPAGE" => "$codepage"$trusted
  ),
  "max-procs" => $fastcgi_processes,
  "check-local" => "disable"
)) )
CONF
  pinned fastcgi
fi
