// quelvo-tool: the signing library from the command line.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/command.h"

namespace quelvo::tool {
namespace {

std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

int Usage() {
  std::fputs("usage: quelvo-tool COMMAND [ARGS]\n\ncommands:\n", stderr);
  for (const Command& c : Commands()) std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
  return 2;
}

}  // namespace

Registrar::Registrar(Command command) { Registry().push_back(command); }
const std::vector<Command>& Commands() { return Registry(); }

}  // namespace quelvo::tool

int main(int argc, char** argv) {
  using namespace quelvo::tool;
  if (argc < 2) return Usage();
  std::string name = argv[1];
  if (name == "-h" || name == "--help" || name == "help") {
    Usage();
    return 0;
  }
  for (const Command& c : Commands()) {
    if (name != c.name) continue;
    try {
      return c.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    }
  }
  std::fprintf(stderr, "quelvo-tool: unknown command '%s'\n", name.c_str());
  return Usage();
}
