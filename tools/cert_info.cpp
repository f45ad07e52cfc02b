// quelvo-tool cert-info: loads a certificate the way the service does and
// prints what the certificate object extracted from it.
#include <cstdio>
#include <stdexcept>

#include "platform/unicode.h"
#include "tools/cert_print.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_certificate.h"

namespace quelvo::tool {
namespace {

struct Options {
  std::string source;  // --pfx, --file, --base64, --store-cn, --store-rut
  std::string value;
  std::string password;
  std::string save;
};

Options Parse(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i + 1 >= args.size()) throw std::invalid_argument("cert-info: " + arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--pfx" || arg == "--file" || arg == "--base64" || arg == "--store-cn" ||
        arg == "--store-rut") {
      if (!options.source.empty()) throw std::invalid_argument("cert-info: one source only");
      options.source = arg;
      options.value = value;
    } else if (arg == "--password") {
      options.password = value;
    } else if (arg == "--password-file") {
      options.password = ReadPasswordFile(value);
    } else if (arg == "--save") {
      options.save = value;
    } else {
      throw std::invalid_argument("cert-info: unknown option " + arg);
    }
  }
  if (options.source.empty()) throw std::invalid_argument("cert-info: no certificate source given");
  return options;
}

bool Load(TX509Certificate& certificate, const Options& o) {
  const std::u16string value = Utf8ToUtf16(o.value);
  if (o.source == "--pfx") return certificate.LoadFromPfx(value, Utf8ToUtf16(o.password));
  if (o.source == "--file") return certificate.LoadFromFile(value);
  if (o.source == "--base64") return certificate.LoadFromBase64(Utf8ToUtf16(ReadFile(o.value)));
  if (o.source == "--store-cn") return certificate.LoadByCommonName(value);
  return certificate.LoadByRUT(value);
}

int RunCertInfo(const std::vector<std::string>& args) {
  const Options options = Parse(args);
  TX509Certificate certificate;
  const bool loaded = Load(certificate, options);
  PrintCertificate(certificate, loaded);
  if (!options.save.empty())
    PrintLine("Saved", certificate.SaveToFile(Utf8ToUtf16(options.save)) ? "true" : "false");
  std::fflush(stdout);
  return loaded ? 0 : 1;
}

const Registrar cert_info({"cert-info",
                           "(--pfx FILE (--password PASS | --password-file FILE|-) | --file FILE |"
                           " --base64 FILE | --store-cn NAME | --store-rut RUT) [--save OUT]",
                           RunCertInfo});

}  // namespace
}  // namespace quelvo::tool
