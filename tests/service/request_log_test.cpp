/*
 * Checks how one request is written as a single log line: a UTC timestamp with milliseconds, then
 * key=value fields, with the debug level adding method, path and type. It also checks how the text
 * of the level setting is read.
 */
#include "service/request_log.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using std::chrono::milliseconds;

std::chrono::system_clock::time_point At(long long ms_since_epoch) {
  return std::chrono::system_clock::time_point(milliseconds(ms_since_epoch));
}

TEST(RequestLog, OneLineWithEveryField) {
  TRequestLogRecord record{"Firmar", 200, 812, 1934, "default", "5A01"};
  record.method = "POST";
  EXPECT_EQ(FormatLogLine(record, At(1797438667123), milliseconds(4), TLogLevel::kInfo),
            "2026-12-16T16:31:07.123Z route=Firmar status=200 in=812 out=1934 key=default serial=5A01 ms=4.0");
  // An empty key or serial, and an unset method, path or type, print as "-". The duration always
  // shows one decimal, even at zero.
  EXPECT_EQ(FormatLogLine(TRequestLogRecord{"GetData", 200, 0, 90, "", ""}, At(0), milliseconds(0), TLogLevel::kDebug),
            "1970-01-01T00:00:00.000Z route=GetData status=200 in=0 out=90 key=- serial=- ms=0.0 method=- path=- type=-");
}

// A value from the request can neither start a field nor a line of its own.
TEST(RequestLog, ValuesAreQuotedAndEscaped) {
  TRequestLogRecord record{"Firmar", 500, 0, 0, "a b", "x\"\\"};
  // The path holds a newline followed by text shaped like a second record. It must come out inside
  // quotes with the newline written as \x0A, so the record stays one line.
  record.path = "/Firmar\n2026-01-01T00:00:00.000Z route=SetData";
  std::string line = FormatLogLine(record, At(0), milliseconds(1), TLogLevel::kDebug);
  EXPECT_NE(line.find(" key=\"a b\" serial=\"x\\\"\\\\\" "), std::string::npos) << line;
  EXPECT_NE(line.find(" path=\"/Firmar\\x0A2026-01-01T00:00:00.000Z route=SetData\""), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(RequestLog, LevelsOfTheSetting) {
  EXPECT_EQ(ParseLogLevel(""), TLogLevel::kInfo);
  EXPECT_EQ(ParseLogLevel("info"), TLogLevel::kInfo);
  EXPECT_EQ(ParseLogLevel("off"), TLogLevel::kOff);
  EXPECT_EQ(ParseLogLevel("debug"), TLogLevel::kDebug);
  // Empty text means info, and a name other than off, info or debug throws rather than falling
  // back.
  EXPECT_THROW(ParseLogLevel("verbose"), std::invalid_argument);
}

}  // namespace
}  // namespace quelvo
