// quelvo-tool sign: signs a document as the signing action does (or through
// the stream form of SignXml) and writes the signed text in UTF-8.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/unicode.h"
#include "platform/xml_document/xml_document.h"
#include "tools/command.h"
#include "x509cert/x509_certificate.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + path + "\"");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Options {
  std::string pfx, password, form = "component", document;
};

Options Parse(const std::vector<std::string>& args) {
  Options o;
  bool have_password = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::runtime_error("missing value after " + a);
      return args[++i];
    };
    if (a == "--pfx") {
      o.pfx = value();
    } else if (a == "--password") {
      o.password = value();
      have_password = true;
    } else if (a == "--password-file") {  // keeps the password out of the process list
      std::string text = ReadFile(value());
      o.password = text.substr(0, text.find_first_of("\r\n"));
      have_password = true;
    } else if (a == "--form") {
      o.form = value();
      if (o.form != "component" && o.form != "stream") throw std::runtime_error("--form is component or stream");
    } else if (o.document.empty()) {
      o.document = a;
    } else {
      throw std::runtime_error("unexpected argument " + a);
    }
  }
  if (o.pfx.empty() || !have_password || o.document.empty())
    throw std::runtime_error("usage: quelvo-tool sign --pfx FILE --password PASS [--form component|stream] DOC");
  return o;
}

int Run(const std::vector<std::string>& args) {
  Options o = Parse(args);
  TX509Certificate cert;
  if (!cert.LoadFromPfx(Utf8ToUtf16(o.pfx), Utf8ToUtf16(o.password))) {
    std::fputs("No se pudo cargar PFX\n", stderr);
    return 1;
  }
  if (!cert.HasPrivateKey()) {
    std::fputs("Certificado no tiene clave privada\n", stderr);
    return 1;
  }
  TX509Signer signer;
  signer.AssignX509Certificate(cert, true, false);
  signer.SetAddX509Certificate(true);
  TMemoryStream document(ReadFile(o.document));
  std::u16string signed_text;
  if (o.form == "stream") {
    signed_text = signer.SignXml(document);
  } else {
    // As the signing action takes an uploaded file.
    TXMLDocument xml;
    xml.LoadLinesFromStream(document);
    xml.SetActive(true);
    signed_text = signer.SignXml(xml);
  }
  std::string out = Utf16ToUtf8(signed_text);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

const Registrar registrar({"sign", "--pfx FILE (--password PASS | --password-file FILE) [--form component|stream] DOC", Run});

}  // namespace
}  // namespace quelvo::tool
