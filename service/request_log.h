// The request log: one line per request on standard error (the journal under
// systemd, the web server's error log under CGI). It tells what happened and
// how long it took, never what a document holds, a password or a secret.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelvo {

// What an answered request leaves in the log. The front end fills the route,
// status and byte counts; an action that signs names its key and the
// certificate's serial number.
struct TRequestLogRecord {
  std::string route;          // the action that answered, as its table names it
  int status = 0;             // the answer's status code
  std::uint64_t bytes_in = 0;   // request body bytes read
  std::uint64_t bytes_out = 0;  // answer bytes written, header block included
  std::string key_name;       // the signing key's name ("default" for Firma.cfg's)
  std::string serial;         // its certificate's serial number, hexadecimal
  // Shown at the debug level only: how the request came.
  std::string method, path, content_type;
};

// QUELVO_LOG: "off", "info" (the default; also for an empty value) or
// "debug" (adds method, path and content type). Another value raises,
// naming the setting.
enum class TLogLevel { kOff, kInfo, kDebug };
TLogLevel ParseLogLevel(std::string_view value);

// The line, without its line break:
// 2026-12-16T20:31:07.123Z route=Firmar status=200 in=812 out=1934 key=default serial=5A01 ms=4
// A field that is unknown is "-"; text fields are quoted when they hold a
// space, a quote or a control character, which are escaped.
std::string FormatLogLine(const TRequestLogRecord& record, std::chrono::system_clock::time_point start,
                          std::chrono::steady_clock::duration elapsed, TLogLevel level);

// Times one request; Finish writes its line to standard error as one write,
// unless the level is off.
class TRequestTimer {
 public:
  TRequestTimer();
  void Finish(const TRequestLogRecord& record, TLogLevel level) const;

 private:
  std::chrono::system_clock::time_point start_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace quelvo
