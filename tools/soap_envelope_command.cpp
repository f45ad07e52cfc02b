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

int Run(const Arguments& args) {
  // Returns whichever of --dgi or --kova was given, and each branch below depends on that choice.
  const std::string kind = args.OneOf({"--dgi", "--kova"}, true);
  std::optional<std::string> action = args.Value("--action"), xmlns = args.Value("--xmlns");
  // --dgi requires a non-empty action; --xmlns stays optional and becomes an empty string when
  // absent.
  if (kind == "--dgi" && (!action || action->empty())) args.Fail("--dgi needs --action NAME");
  // --kova takes neither an action nor a namespace, so giving either one is a usage error rather
  // than being silently ignored.
  if (kind == "--kova" && (action || xmlns)) args.Fail("--kova takes neither --action nor --xmlns");
  // The source is decoded to UTF-16 before wrapping, either as XML or as an upload according to
  // --upload-encoding.
  std::u16string source = ReadXmlText(args.Operand("FILE"), DecodingOf(args));
  std::u16string envelope =
      kind == "--dgi" ? TX509Signer::create_ENV_DGI(source, Utf8ToUtf16(*action), Utf8ToUtf16(xmlns.value_or("")))
                      : TX509Signer::create_ENV_KOVA(source);
  WriteUtf8(envelope);
  return kExitSuccess;
}

const Registrar registrar({"soap-envelope", "(--dgi --action NAME [--xmlns URI] | --kova) [--upload-encoding] FILE",
                           "Wraps FILE's text in the tax authority's reception envelope (--dgi) or the Kova "
                           "service's envelope (--kova), in UTF-8.",
                           {{"--dgi", nullptr}, {"--kova", nullptr}, {"--action", "NAME"}, {"--xmlns", "URI"},
                            kUploadEncodingOption},
                           Run});

}  // namespace
}  // namespace quelvo::tool
