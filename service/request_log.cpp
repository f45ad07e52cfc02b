/*
 * Builds and writes the request log line. FormatLogLine joins a UTC timestamp, numeric fields and
 * escaped text fields. TRequestTimer notes the start on two clocks and writes the finished line to
 * standard error once.
 */
#include "service/request_log.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace quelvo {
namespace {

// A text field as one token: bare when it is plain, else quoted with
// quotes, backslashes and control characters escaped, so a value can never
// start a field or a line of its own.
void AppendField(std::string& line, const char* name, std::string_view value) {
  line.append(" ").append(name).append("=");
  if (value.empty()) {
    line.append("-");
    return;
  }
  bool plain = true;
  // Bytes 0x80 and up count as plain, so UTF-8 text stays unquoted; a single space quotes the
  // whole value, so route a b is written as route="a b".
  for (unsigned char c : value) plain = plain && c > ' ' && c != '"' && c != '\\' && c != 0x7F;
  if (plain) {
    line.append(value);
    return;
  }
  line.push_back('"');
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') {
      line.push_back('\\');
      line.push_back(static_cast<char>(c));
    } else if (c < ' ' || c == 0x7F) {
      // Four characters plus the terminating NUL; a tab becomes \x09.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      line.append(escaped);
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  line.push_back('"');
}

std::string UtcTimestamp(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  std::time_t seconds = system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // Only the sub-second part of the epoch count is kept: 1700000000567 ms since the epoch prints
  // .567.
  auto millis = duration_cast<milliseconds>(at.time_since_epoch()).count() % 1000;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

}  // namespace

TLogLevel ParseLogLevel(std::string_view value) {
  if (value.empty() || value == "info") return TLogLevel::kInfo;
  if (value == "off") return TLogLevel::kOff;
  if (value == "debug") return TLogLevel::kDebug;
  // Matching is exact, so Info or DEBUG raise.
  throw std::invalid_argument("QUELVO_LOG is off, info or debug, not \"" + std::string(value) + "\"");
}

std::string FormatLogLine(const TRequestLogRecord& record, std::chrono::system_clock::time_point start,
                          std::chrono::steady_clock::duration elapsed, TLogLevel level) {
  std::string line = UtcTimestamp(start);
  AppendField(line, "route", record.route);
  line.append(" status=").append(std::to_string(record.status));
  line.append(" in=").append(std::to_string(record.bytes_in));
  line.append(" out=").append(std::to_string(record.bytes_out));
  AppendField(line, "key", record.key_name);
  AppendField(line, "serial", record.serial);
  char ms[32];
  // Elapsed time in milliseconds with one decimal: 1500 microseconds prints ms=1.5.
  std::snprintf(ms, sizeof ms, " ms=%.1f", std::chrono::duration<double, std::milli>(elapsed).count());
  line.append(ms);
  // Only the debug level adds these, after ms, so info lines keep a fixed set of fields.
  if (level == TLogLevel::kDebug) {
    AppendField(line, "method", record.method);
    AppendField(line, "path", record.path);
    AppendField(line, "type", record.content_type);
  }
  return line;
}

// The wall clock dates the line; the steady clock measures the duration, so a clock adjustment
// during the request cannot skew ms.
TRequestTimer::TRequestTimer() : start_(std::chrono::system_clock::now()), started_(std::chrono::steady_clock::now()) {}

void TRequestTimer::Finish(const TRequestLogRecord& record, TLogLevel level) const {
  if (level == TLogLevel::kOff) return;
  // The result of write is ignored, so a failed or short write loses the line without affecting
  // the answer.
  std::string line = FormatLogLine(record, start_, std::chrono::steady_clock::now() - started_, level) + "\n";
  // One write, so lines of parallel processes sharing the log never mix.
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace quelvo
