// Date-times as the certificate data keeps them (days since 1899-12-30, the
// fraction being the time of day) and the civil times they come from.
#pragma once

#include <compare>
#include <string>

namespace quelvo {

using TDateTime = double;

// A calendar date and time of day, whole seconds, no time zone of its own.
struct CivilTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  auto operator<=>(const CivilTime&) const = default;
};

// A time without a valid month (the zero CivilTime) gives 0.
TDateTime ToDateTime(const CivilTime& time);
// The nearest whole second; values before 1899-12-30 are not supported.
CivilTime ToCivilTime(TDateTime value);
// "YYYY-MM-DD hh:mm:ss".
std::string FormatDateTime(const CivilTime& time);

CivilTime NowUtc();
// The start of the current local day, expressed in UTC.
CivilTime LocalMidnightTodayAsUtc();

}  // namespace quelvo
