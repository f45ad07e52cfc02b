// quelvo-tool cert-info: loads a certificate the way the service does and
// prints what the certificate object extracted from it.
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/unicode.h"
#include "tools/cert_print.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_certificate.h"

namespace quelvo::tool {
namespace {

// source is the option OneOf chose, so that option was given. --pfx takes its path and password
// through SigningKeyOf; the other sources use the option's own value.
bool Load(TX509Certificate& certificate, const Arguments& args, const std::string& source) {
  const std::string value = *args.Value(source);
  if (source == "--pfx") {
    const SigningKey key = SigningKeyOf(args);
    return certificate.LoadFromPfx(Utf8ToUtf16(InputPath(key.pfx)), Utf8ToUtf16(key.password));
  }
  if (source == "--file") return certificate.LoadFromFile(Utf8ToUtf16(InputPath(value)));
  // Unlike --file, which passes a path, --base64 reads the file and passes its text.
  if (source == "--base64") return certificate.LoadFromBase64(Utf8ToUtf16(ReadFile(value)));
  if (source == "--store-cn") return certificate.LoadByCommonName(Utf8ToUtf16(value));
  // By OneOf's list, the only source left here is --store-rut.
  return certificate.LoadByRUT(Utf8ToUtf16(value));
}

int RunCertInfo(const Arguments& args) {
  // required is true, so exactly one of the five sources is present past this line.
  const std::string source = args.OneOf({"--pfx", "--file", "--base64", "--store-cn", "--store-rut"}, true);
  // A password option beside any source other than --pfx is a usage error, not something silently
  // ignored.
  if (source != "--pfx" && (args.Has("--password") || args.Has("--password-file")))
    args.Fail("a password goes with --pfx only");
  if (!args.Operands().empty()) args.Fail("unexpected argument " + args.Operands()[0]);
  TX509Certificate certificate;
  const bool loaded = Load(certificate, args, source);
  // The fields are printed even when loading reported false, so the output shows what the object
  // holds in either case.
  PrintCertificate(certificate, loaded);
  if (std::optional<std::string> save = args.Value("--save"))
    PrintLine("Saved", certificate.SaveToFile(Utf8ToUtf16(*save)) ? "true" : "false");
  // A failed load gives exit 1 after the lines are printed.
  return loaded ? kExitSuccess : kExitFalse;
}

const Registrar cert_info({"cert-info",
                           "(--pfx FILE (--password PASS | --password-file FILE|-) | --file FILE |"
                           " --base64 FILE | --store-cn NAME | --store-rut RUT) [--save OUT]",
                           "Loads a certificate as the service does and prints what the certificate object "
                           "extracted from it, as Name: value lines.",
                           kSigningKeyOptions + std::vector<OptionSpec>{{"--file", "FILE"}, {"--base64", "FILE"},
                                                                        {"--store-cn", "NAME"}, {"--store-rut", "RUT"},
                                                                        {"--save", "OUT"}},
                           RunCertInfo});

}  // namespace
}  // namespace quelvo::tool
