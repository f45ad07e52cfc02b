/*
 * Parses a command's argument list against its declared option specs into given options, kept in
 * order with repeats, and operands. The query methods then read those results. Every misuse ends
 * in Fail, which throws UsageError prefixed with the command name, so callers get a value or an
 * exception and never an empty result. Value returns an option's last occurrence, and Values
 * returns every occurrence.
 */
#include "tools/arguments.h"

#include <algorithm>

namespace quelvo::tool {

std::vector<OptionSpec> operator+(std::vector<OptionSpec> first, const std::vector<OptionSpec>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Arguments Arguments::Parse(std::string command, const std::vector<OptionSpec>& options,
                           const std::vector<std::string>& args) {
  Arguments parsed;
  parsed.command_ = std::move(command);
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and anything not starting with "-" are operands, and after "--" every argument
    // is.
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      parsed.operands_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Only long options split at '=', so "-x=1" keeps "=1" in its name and matches only a spec
    // declared with that name.
    std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    std::string name = arg.substr(0, equals);
    auto declared = std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return name == o.name; });
    // Fail throws, so declared is a real spec past this point.
    if (declared == options.end()) parsed.Fail("unknown option " + name);
    std::string value;
    // Without '=', the next argument is taken as the value even if it starts with "-":
    // "--algorithm --x" gives the value "--x".
    if (declared->value) {
      if (equals != std::string::npos) value = arg.substr(equals + 1);
      else if (i + 1 < args.size()) value = args[++i];
      else parsed.Fail(name + " needs a value (" + declared->value + ")");
    } else if (equals != std::string::npos) {
      parsed.Fail(name + " takes no value");
    }
    parsed.given_.emplace_back(std::move(name), std::move(value));
  }
  return parsed;
}

bool Arguments::Has(std::string_view option) const {
  return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == option; });
}

std::optional<std::string> Arguments::Value(std::string_view option) const {
  std::optional<std::string> value;
  for (const auto& [name, given] : given_)
    if (name == option) value = given;
  return value;
}

std::vector<std::string> Arguments::Values(std::string_view option) const {
  std::vector<std::string> values;
  for (const auto& [name, given] : given_)
    if (name == option) values.push_back(given);
  return values;
}

const std::string& Arguments::Operand(const char* name) const {
  if (operands_.empty()) Fail(std::string("no ") + name + " given");
  if (operands_.size() > 1) Fail("unexpected argument " + operands_[1]);
  return operands_[0];
}

std::string Arguments::OptionalOperand(const std::string& fallback) const {
  if (operands_.size() > 1) Fail("unexpected argument " + operands_[1]);
  return operands_.empty() ? fallback : operands_[0];
}

std::string Arguments::OneOf(std::initializer_list<std::string_view> options, bool required) const {
  std::string chosen;
  for (const auto& [name, value] : given_) {
    // Names outside the list and repeats of the chosen one are skipped, so "--a --a" passes but
    // "--a --b" fails.
    if (std::find(options.begin(), options.end(), name) == options.end() || name == chosen) continue;
    if (!chosen.empty()) Fail(chosen + " and " + name + " do not go together");
    chosen = name;
  }
  if (chosen.empty() && required) {
    std::string list;
    for (std::string_view o : options) list += (list.empty() ? "" : " | ") + std::string(o);
    Fail("one of " + list + " is needed");
  }
  return chosen;
}

void Arguments::Fail(const std::string& message) const { throw UsageError(command_ + ": " + message); }

}  // namespace quelvo::tool
