/*
 * Builds Settings from NAME=VALUE environment entries, storing each value whose name appears in
 * kFields into the member that field points to. Process() reads the process environment once.
 * WithRequest copies those settings and lets a request's entries override only names with the
 * QUELVO_ prefix. Size parses a member's text as a byte count with an optional K, M or G suffix.
 */
#include "platform/settings.h"

#include <limits>
#include <string_view>

#include "platform/exception.h"

extern char** environ;

namespace quelvo {
namespace {

struct Field {
  std::string_view variable;
  std::string Settings::*member;
};

constexpr Field kFields[] = {
#define QUELVO_SETTING_FIELD(member, variable) {variable, &Settings::member},
    QUELVO_SETTINGS(QUELVO_SETTING_FIELD)
#undef QUELVO_SETTING_FIELD
};

constexpr std::string_view kRequestPrefix = "QUELVO_";

// Gives `settings` each listed variable that `accept` lets through.
template <class Accept>
void Take(Settings& settings, const char* const* variables, Accept accept) {
  // A null array, or its terminating null entry, ends the scan; a later entry with the same name
  // overwrites an earlier one.
  for (const char* const* entry = variables; entry && *entry; ++entry) {
    std::string_view text = *entry;
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = text.substr(0, equals);
    if (!accept(name)) continue;
    for (const Field& field : kFields)
      if (field.variable == name) settings.*field.member = std::string(text.substr(equals + 1));
  }
}

}  // namespace

Settings Settings::FromVariables(const char* const* environment) {
  Settings settings;
  Take(settings, environment, [](std::string_view) { return true; });
  return settings;
}

const Settings& Settings::Process() {
  // Initialised on the first call only, so later changes to the environment are not seen.
  static const Settings process = FromVariables(environ);
  return process;
}

Settings Settings::WithRequest(const char* const* variables) const {
  Settings settings = *this;
  Take(settings, variables, [](std::string_view name) { return name.starts_with(kRequestPrefix); });
  return settings;
}

const char* Settings::NameOf(std::string Settings::*member) {
  for (const Field& field : kFields)
    if (field.member == member) return field.variable.data();
  return "";
}

std::uint64_t Settings::Size(std::string Settings::*member, std::uint64_t fallback) const {
  const std::string& text = this->*member;
  if (text.empty()) return fallback;
  auto invalid = [&]() { return Exception(std::string(NameOf(member)) + " is not a size: \"" + text + "\""); };
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Rejects the digit when value * 10 + digit would exceed the largest uint64_t.
    if (value > (std::numeric_limits<std::uint64_t>::max() - (text[i] - '0')) / 10) throw invalid();
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (i == 0) throw invalid();
  int shift = 0;
  // A single trailing letter is the suffix: "64k" gives 64 << 10 = 65536, while "64kb" leaves two
  // characters after the digits and is rejected.
  if (i + 1 == text.size()) {
    switch (text[i]) {
      case 'k': case 'K': shift = 10; break;
      case 'm': case 'M': shift = 20; break;
      case 'g': case 'G': shift = 30; break;
      default: throw invalid();
    }
  } else if (i != text.size()) {
    throw invalid();
  }
  if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) throw invalid();
  return value << shift;
}

}  // namespace quelvo
