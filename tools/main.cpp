// quelvo-tool: the signing library from the command line. Every command
// reads its command line, its input and its output the same way; see
// Commands() and tools/arguments.h.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/command.h"
#include "tools/output_file.h"

#ifndef QUELVO_VERSION
// Used when the build does not define QUELVO_VERSION.
#define QUELVO_VERSION "unknown"
#endif

namespace quelvo::tool {
namespace {

// A function-local static is built on first use, so Registrar objects in other files' static
// initialisers can add to it whatever order the files are initialised in.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// The options of every command.
const std::vector<OptionSpec> kCommonOptions = {{"-o", "FILE"}, {"--output", "FILE"}};

constexpr char kCommonHelp[] =
    "\n"
    "  -o FILE, --output FILE   write the output to FILE, which is replaced only when\n"
    "                           the command does not fail (\"-\": standard output)\n"
    "  --help                   show this text\n"
    "\n"
    "A file operand or file value \"-\" reads standard input. XML files are decoded\n"
    "by byte order mark, else the XML declaration, else as UTF-8; --upload-encoding,\n"
    "where a command takes it, decodes them as the signing service decodes an upload\n"
    "(the ANSI code page, QUELVO_ANSI_CODEPAGE, instead of UTF-8).\n"
    "\n"
    "Exit status: 0 success, 1 the operation reported false (not loaded, not valid,\n"
    "nothing found), 2 an error (bad usage, unreadable file, a document that does\n"
    "not parse, a failed operation), with the message on standard error.\n";

void PrintCommands(std::FILE* out) {
  std::fputs(
      "usage: quelvo-tool COMMAND [OPTIONS] [FILE]\n"
      "       quelvo-tool COMMAND --help\n"
      "       quelvo-tool --version\n\ncommands:\n",
      out);
  // Commands appear in the order they registered; %-20s pads each name to 20 columns.
  for (const Command& c : Commands()) std::fprintf(out, "  %-20s %s\n", c.name, c.summary);
}

void PrintHelp(const Command& command) {
  std::printf("usage: quelvo-tool %s %s\n\n%s\n", command.name, command.usage, command.summary);
  if (!command.options.empty()) {
    std::puts("\noptions:");
    for (const OptionSpec& o : command.options)
      std::printf("  %s%s%s\n", o.name, o.value ? " " : "", o.value ? o.value : "");
  }
  std::fputs(kCommonHelp, stdout);
}

// A help flag after "--" is an operand, so the scan stops there. This runs before parsing, so
// --help or -h wins over any usage error.
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

int Run(const Command& command, const std::vector<std::string>& raw) {
  if (AsksForHelp(raw)) {
    PrintHelp(command);
    return kExitSuccess;
  }
  try {
    // The common options are appended so -o and --output parse for every command.
    Arguments args = Arguments::Parse(command.name, command.options + kCommonOptions, raw);
    // -o takes precedence when both options are given.
    OutputFile output(args.Value("-o") ? args.Value("-o") : args.Value("--output"));
    int status = command.run(args);
    // Status 1 still replaces the output file; only status 2 leaves it untouched. If Commit
    // throws, the handlers below report status 2.
    if (status != kExitError) output.Commit();
    return status;
  } catch (const UsageError& e) {
    // Usage errors also repeat the command's usage line. By the time any handler runs, the
    // OutputFile has been destroyed during unwinding, which restores standard output and removes
    // the temporary file.
    std::fprintf(stderr, "%s\nusage: quelvo-tool %s %s\n", e.what(), command.name, command.usage);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return kExitError;
}

}  // namespace

Registrar::Registrar(Command command) { Registry().push_back(std::move(command)); }
const std::vector<Command>& Commands() { return Registry(); }

}  // namespace quelvo::tool

// argv[1] names the command and the rest go to it unparsed; no command at all prints the list on
// standard error and exits 2.
int main(int argc, char** argv) {
  using namespace quelvo::tool;
  if (argc < 2) {
    PrintCommands(stderr);
    return kExitError;
  }
  std::string name = argv[1];
  // The word "help" works as well as the flags.
  if (name == "-h" || name == "--help" || name == "help") {
    PrintCommands(stdout);
    return kExitSuccess;
  }
  if (name == "--version") {
    std::puts("quelvo-tool " QUELVO_VERSION);
    return kExitSuccess;
  }
  for (const Command& c : Commands())
    if (name == c.name) return Run(c, std::vector<std::string>(argv + 2, argv + argc));
  std::fprintf(stderr, "quelvo-tool: unknown command '%s'\n", name.c_str());
  PrintCommands(stderr);
  return kExitError;
}
