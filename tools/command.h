// The subcommands of quelvo-tool: each command file registers itself here.
#pragma once

#include <string>
#include <vector>

namespace quelvo::tool {

struct Command {
  const char* name;
  const char* usage;  // the arguments after the name, for the usage text
  // Runs with the arguments after the name. Returns the exit status:
  // 0 success, 1 an operation reported false, 2 it raised (message on stderr).
  int (*run)(const std::vector<std::string>& args);
};

// Put one `static const Registrar` in each command's file.
class Registrar {
 public:
  explicit Registrar(Command command);
};

const std::vector<Command>& Commands();

}  // namespace quelvo::tool
