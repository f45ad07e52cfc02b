// One reading of every quelvo-tool command line: options with or without a
// value, then the operands; "-" is an operand (standard input) and "--" ends
// the options.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvo::tool {

struct OptionSpec {
  const char* name;   // "--url"
  const char* value;  // the value's name for the usage text ("URL"), or null for a flag
};

// Joins option lists: a command's own and shared ones such as the key options.
std::vector<OptionSpec> operator+(std::vector<OptionSpec> first, const std::vector<OptionSpec>& second);

// A command line that does not fit the command: main shows the message and
// the command's usage line, and exits with the error status.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Arguments {
 public:
  // Reads `args` against `options`: "--name VALUE" or "--name=VALUE" for an
  // option with a value, "--name" for a flag, anything else an operand.
  // Raises UsageError for an unknown option or a missing value.
  static Arguments Parse(std::string command, const std::vector<OptionSpec>& options,
                         const std::vector<std::string>& args);

  const std::string& Command() const { return command_; }
  bool Has(std::string_view option) const;
  // The value of the option's last occurrence; nullopt when not given.
  std::optional<std::string> Value(std::string_view option) const;
  // The values of every occurrence, in order.
  std::vector<std::string> Values(std::string_view option) const;
  // The options given, with their values ("" for a flag), in order.
  const std::vector<std::pair<std::string, std::string>>& Given() const { return given_; }
  const std::vector<std::string>& Operands() const { return operands_; }

  // The one operand NAME; UsageError when there is none or more than one.
  const std::string& Operand(const char* name) const;
  // The one operand, or `fallback` when there is none.
  std::string OptionalOperand(const std::string& fallback) const;
  // At most one of `options` given; returns it, or "" for none.
  std::string OneOf(std::initializer_list<std::string_view> options, bool required) const;

  [[noreturn]] void Fail(const std::string& message) const;

 private:
  std::string command_;
  std::vector<std::pair<std::string, std::string>> given_;
  std::vector<std::string> operands_;
};

}  // namespace quelvo::tool
