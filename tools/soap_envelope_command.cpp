// quelvo-tool soap-envelope: a file's text in the tax authority's reception
// envelope (--dgi) or the Kova service's envelope (--kova), written in UTF-8.
#include <optional>
#include <stdexcept>

#include "platform/unicode.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

constexpr char kUsage[] = "(--dgi --action NAME [--xmlns URI] | --kova) FILE";

struct Options {
  std::string kind;  // "--dgi" or "--kova"
  std::optional<std::string> action, xmlns;
  std::string file;
};

Options Parse(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dgi" || a == "--kova") {
      if (!o.kind.empty() && o.kind != a) throw std::runtime_error("soap-envelope: --dgi or --kova, not both");
      o.kind = a;
    } else if (a == "--action" || a == "--xmlns") {
      if (i + 1 >= args.size()) throw std::runtime_error("missing value after " + a);
      (a == "--action" ? o.action : o.xmlns) = args[++i];
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      throw std::runtime_error("unexpected argument " + a);
    }
  }
  bool complete = o.kind == "--dgi" ? o.action && !o.action->empty() : o.kind == "--kova" && !o.action && !o.xmlns;
  if (!complete || o.file.empty()) throw std::runtime_error(std::string("usage: quelvo-tool soap-envelope ") + kUsage);
  return o;
}

int Run(const std::vector<std::string>& args) {
  Options o = Parse(args);
  std::u16string source = ReadUtf8Text(o.file);
  std::u16string envelope =
      o.kind == "--dgi"
          ? TX509Signer::create_ENV_DGI(source, Utf8ToUtf16(*o.action), Utf8ToUtf16(o.xmlns.value_or("")))
          : TX509Signer::create_ENV_KOVA(source);
  WriteUtf8(envelope);
  return 0;
}

const Registrar registrar({"soap-envelope", kUsage, Run});

}  // namespace
}  // namespace quelvo::tool
