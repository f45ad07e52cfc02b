/*
 * Converts between calendar fields (CivilTime) and TDateTime, a double counting days from
 * 1899-12-30 with the time of day as its fraction. It works through integer day numbers of the
 * proleptic Gregorian calendar. DaysFromCivil and CivilFromDays are inverse mappings between a
 * date and its day number from 1970-01-01. kEpochOffset shifts those numbers to the 1899-12-30
 * origin in both directions. The rest formats fields as text and reads the current UTC time or
 * today's local midnight from the system clock.
 */
#include "platform/date_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace quelvo {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March so that February, with its leap day, ends the year; for example
  // 1970-01-01 gives y 1969, era 4, doy 306 and a result of 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

CivilTime CivilFromDays(long long z, long long seconds_of_day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
          static_cast<int>(seconds_of_day / 3600), static_cast<int>(seconds_of_day / 60 % 60),
          static_cast<int>(seconds_of_day % 60)};
}

// The day number of 1899-12-30 is -25569; subtracting it turns 2000-01-01 into day 36526.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

CivilTime FromTm(const std::tm& tm) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

TDateTime ToDateTime(const CivilTime& t) {
  if (t.month < 1 || t.month > 12) return 0;  // no time at all, as an empty certificate has
  const long long days = DaysFromCivil(t.year, static_cast<unsigned>(t.month),
                                       static_cast<unsigned>(t.day)) - kEpochOffset;
  return static_cast<double>(days) + (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

CivilTime ToCivilTime(TDateTime value) {
  // Rounds to whole seconds first: 36526.5 gives 3155889600 s, which is day 36526 plus 43200 s, or
  // 2000-01-01 12:00:00.
  const long long seconds = std::llround(value * 86400.0);
  return CivilFromDays(seconds / 86400 + kEpochOffset, seconds % 86400);
}

std::string FormatDateTime(const CivilTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

CivilTime NowUtc() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  return FromTm(tm);
}

CivilTime LocalMidnightTodayAsUtc() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  // A value of -1 lets mktime decide whether daylight saving applies at midnight, which can differ
  // from the setting now.
  local.tm_isdst = -1;
  std::time_t midnight = std::mktime(&local);
  std::tm utc{};
  gmtime_r(&midnight, &utc);
  return FromTm(utc);
}

}  // namespace quelvo
