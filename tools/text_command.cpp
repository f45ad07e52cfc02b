// quelvo-tool text: applies one of the signing library's text transforms to
// a UTF-8 file (or standard input) and writes the result in UTF-8, to show
// what the library will digest.
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/funciones.h"

namespace quelvo::tool {
namespace {

int MaxLength(const std::string& value) {
  std::size_t used = 0;
  int max = -1;
  try {
    max = std::stoi(value, &used);
  } catch (const std::exception&) {
  }
  if (used != value.size() || max < 0) throw std::runtime_error("--max needs a whole number of 0 or more");
  return max;
}

int Run(const Arguments& args) {
  const std::string transform = args.OneOf({"--esc-latin1", "--ascii-fold", "--ascii-fold-xml"}, true);
  std::optional<std::string> max = args.Value("--max");
  if (max && transform != "--ascii-fold") args.Fail("--max goes with --ascii-fold only");

  std::u16string text = ReadUtf8Text(args.OptionalOperand("-"));
  if (transform == "--esc-latin1") WriteUtf8(EscapeLatin1UpperHalf(text));
  else if (transform == "--ascii-fold") WriteUtf8(AsciiFold(text, max ? MaxLength(*max) : 0));
  else WriteUtf8(AsciiFoldXml(text));
  return kExitSuccess;
}

const Registrar registrar({"text", "(--esc-latin1 | --ascii-fold [--max N] | --ascii-fold-xml) [FILE]",
                           "Applies one of the signer's text transforms to FILE's UTF-8 text (standard input "
                           "without FILE) and writes UTF-8.",
                           {{"--esc-latin1", nullptr}, {"--ascii-fold", nullptr}, {"--max", "N"}, {"--ascii-fold-xml", nullptr}},
                           Run});

}  // namespace
}  // namespace quelvo::tool
