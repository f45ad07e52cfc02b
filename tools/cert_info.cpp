// quelvo-tool cert-info: loads a certificate the way the service does and
// prints what the certificate object extracted from it.
#include <cstdio>
#include <stdexcept>

#include "platform/unicode.h"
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

void Print(const char* name, const std::string& value) {
  std::printf("%s: %s\n", name, value.c_str());
}
void Print(const char* name, const std::u16string& value) { Print(name, Utf16ToUtf8(value)); }

void PrintData(const std::string& prefix, const TCertData& data) {
  const std::pair<const char*, const std::u16string*> fields[] = {
      {"CommonName", &data.CommonName},       {"FullName", &data.FullName},
      {"Country", &data.Country},             {"Email", &data.Email},
      {"Locality", &data.Locality},           {"Organization", &data.Organization},
      {"OrganizationUnit", &data.OrganizationUnit}, {"State", &data.State},
      {"SerialNumber", &data.SerialNumber},   {"SerialNumberDec", &data.SerialNumberDec},
      {"UniqueID", &data.UniqueID}};
  for (const auto& [name, value] : fields) Print((prefix + name).c_str(), *value);
}

int RunCertInfo(const std::vector<std::string>& args) {
  const Options options = Parse(args);
  TX509Certificate certificate;
  const bool loaded = Load(certificate, options);
  Print("Loaded", loaded ? "true" : "false");
  Print("HasPrivateKey", certificate.HasPrivateKey() ? "true" : "false");
  Print("ValidFrom", FormatDateTime(ToCivilTime(certificate.ValidFrom())));
  Print("ValidTo", FormatDateTime(ToCivilTime(certificate.ValidTo())));
  Print("SerialNumber", certificate.SerialNumber());
  Print("SerialNumberDec", certificate.SerialNumberDec());
  Print("Rut", certificate.Rut());
  PrintData("Subject.", certificate.Subject());
  PrintData("Issuer.", certificate.Issuer());
  if (!options.save.empty())
    Print("Saved", certificate.SaveToFile(Utf8ToUtf16(options.save)) ? "true" : "false");
  std::fflush(stdout);
  return loaded ? 0 : 1;
}

const Registrar cert_info({"cert-info",
                           "(--pfx FILE (--password PASS | --password-file FILE|-) | --file FILE |"
                           " --base64 FILE | --store-cn NAME | --store-rut RUT) [--save OUT]",
                           RunCertInfo});

}  // namespace
}  // namespace quelvo::tool
