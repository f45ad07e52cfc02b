// quelvo-tool text: applies one of the signing library's text transforms to
// a UTF-8 file (or standard input) and writes the result in UTF-8, to show
// what the library will digest.
#include <stdexcept>
#include <string>

#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/funciones.h"

namespace quelvo::tool {
namespace {

constexpr char kUsage[] = "--esc-latin1 | --ascii-fold [--max N] | --ascii-fold-xml [FILE]";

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

int Run(const std::vector<std::string>& args) {
  std::string transform, file = "-";
  int max = 0;
  bool have_max = false, have_file = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--esc-latin1" || a == "--ascii-fold" || a == "--ascii-fold-xml") {
      if (!transform.empty()) throw std::runtime_error("text: one transform only");
      transform = a;
    } else if (a == "--max") {
      if (i + 1 >= args.size()) throw std::runtime_error("missing value after --max");
      max = MaxLength(args[++i]);
      have_max = true;
    } else if (!have_file) {
      file = a;
      have_file = true;
    } else {
      throw std::runtime_error("unexpected argument " + a);
    }
  }
  if (transform.empty()) throw std::runtime_error(std::string("usage: quelvo-tool text ") + kUsage);
  if (have_max && transform != "--ascii-fold") throw std::runtime_error("--max goes with --ascii-fold only");

  std::u16string text = ReadUtf8Text(file);
  if (transform == "--esc-latin1") WriteUtf8(EscapeLatin1UpperHalf(text));
  else if (transform == "--ascii-fold") WriteUtf8(AsciiFold(text, max));
  else WriteUtf8(AsciiFoldXml(text));
  return 0;
}

const Registrar registrar({"text", kUsage, Run});

}  // namespace
}  // namespace quelvo::tool
