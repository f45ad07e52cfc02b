// The subcommands of quelvo-tool: each command file registers itself here
// with the options it takes, and main reads every command line the same way.
#pragma once

#include <string>
#include <vector>

#include "tools/arguments.h"

namespace quelvo::tool {

// The exit status of every command.
enum ExitStatus : int {
  kExitSuccess = 0,  // done; the result is on standard output (or in -o FILE)
  kExitFalse = 1,    // the operation reported false: not loaded, not valid, nothing found
  kExitError = 2,    // an error: bad usage, a file that cannot be read, a document that
                     // does not parse, an operation that raised (message on standard error)
};

struct Command {
  const char* name;
  const char* usage;    // the arguments after the name, for the usage text
  const char* summary;  // what the command does, one sentence, for --help
  // The command's own options; -o, --help and the operands are everyone's.
  std::vector<OptionSpec> options;
  // Runs with the parsed command line. Returns an ExitStatus; an exception
  // that escapes is kExitError with its message on standard error.
  int (*run)(const Arguments& args);
};

// Put one `static const Registrar` in each command's file.
class Registrar {
 public:
  explicit Registrar(Command command);
};

const std::vector<Command>& Commands();

}  // namespace quelvo::tool
