#!/usr/bin/env bash
# Writes a lighttpd configuration that serves the CGI program at /quelvo on
# 127.0.0.1, so that /quelvo/Firmar, /quelvo/setdata and /quelvo/GetData
# reach it with PATH_INFO set to the action's path.
# usage: lighttpd-conf.sh PORT CGI_PROGRAM CONFIG_DIR WORK_DIR
#   CONFIG_DIR becomes QUELVO_CONFIG_DIR; WORK_DIR holds the document root,
#   the error log and uploads.
set -euo pipefail
port=$1 program=$2 config_dir=$3 work_dir=$4
mkdir -p "$work_dir/htdocs" "$work_dir/uploads"

cat <<CONF
server.modules = ( "mod_alias", "mod_setenv", "mod_cgi" )
server.bind = "127.0.0.1"
server.port = $port
server.document-root = "$work_dir/htdocs"
server.errorlog = "$work_dir/error.log"
server.upload-dirs = ( "$work_dir/uploads" )
server.max-request-size = 65536
alias.url = ( "/quelvo" => "$program" )
\$HTTP["url"] =~ "^/quelvo(/|\$)" {
  cgi.assign = ( "" => "" )
}
setenv.add-environment = (
  "QUELVO_CONFIG_DIR" => "$config_dir",
  "QUELVO_ANSI_CODEPAGE" => "${QUELVO_ANSI_CODEPAGE:-windows-1252}"
)
CONF
