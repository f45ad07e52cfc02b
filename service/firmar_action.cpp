// Firmar, the default action: signs the posted document with the
// configured PKCS #12 key. Each step is a function of its own.
#include "platform/base64_decoder.h"
#include "platform/charset.h"
#include "platform/exception.h"
#include "platform/unicode.h"
#include "service/config_file.h"
#include "service/content_type.h"
#include "service/error_pages.h"
#include "service/min_rsa_bits_setting.h"
#include "service/url_decode.h"
#include "service/web_module.h"

namespace quelvo {

void TWebModule1::WebModule1FirmarAction(TWebActionItem&, TWebRequest& request, TWebResponse& response,
                                         bool&) {
  if (IsXmlMediaType(request.ContentType())) {
    FirmarDirect(request, response);
    return;
  }
  if (std::optional<std::u16string> report = FirmarPrepareSigner(HtmlEscapeValue)) {
    response.SetContent(*report);
    return;
  }
  xml.SetActive(false);
  xml.ClearLines();
  FirmarTakeDocument(request);
  request.ReleaseBody();
  xml.SetParseOptions(0);
  xml.SetActive(true);
  // The answer goes out in the ANSI code page: characters it cannot hold are
  // written as character references rather than "?", which would break the
  // signature.
  response.SetContentBytes(Signer->SignXmlAnswer(xml, response.ContentCharset()));
}

// Fills `xml` with the first uploaded file or, without files, with the
// document whose base64 text is the body.
void TWebModule1::FirmarTakeDocument(TWebRequest& request) {
  const std::vector<TUploadedFile>& files = request.Files();
  if (!files.empty()) {
    TBytesViewStream file(files.front().Data);
    xml.LoadLinesFromStream(file);
    return;
  }
  if (!request.BodyIsForm())
    throw Exception("Firmar reads an upload (multipart/form-data), base64 text (application/x-www-form-urlencoded) "
                    "or an XML document (application/xml), not a body of type \"" +
                    Utf16ToUtf8(request.ContentType()) + "\"");
  std::string bytes = DecodeBase64Loose(request.ContentFields().Text());
  auto through_ansi = [](std::u16string_view text) { return AnsiToUnicode(UnicodeToAnsi(text)); };
  std::u16string text = through_ansi(UrlDecode(through_ansi(Latin1ToUtf16(bytes))));
  xml.AddLine(text);
}

std::optional<std::u16string> TWebModule1::FirmarPrepareSigner(ShownValue shown) {
  Cert = std::make_shared<TX509Certificate>();
  Signer = std::make_unique<TX509Signer>();
  std::u16string filename, password;
  if (auto report = FirmarLoadConfiguration(filename, password, shown)) return report;
  if (auto report = FirmarCheckCertificateFile(filename, shown)) return report;
  if (auto report = FirmarLoadCertificate(filename, password)) return report;
  Signer->AssignX509Certificate(*Cert, true, false);
  Signer->SetAddX509Certificate(true);
  if (log_record_) {
    log_record_->key_name = "default";  // the key Firma.cfg names
    log_record_->serial = Utf16ToUtf8(Cert->SerialNumber());
  }
  Signer->MinRsaBits = MinRsaBitsSetting();
  return std::nullopt;
}

// Reads FILENAME and PASSWORD; the report when there is no configuration
// file.
std::optional<std::u16string> TWebModule1::FirmarLoadConfiguration(std::u16string& filename,
                                                                   std::u16string& password, ShownValue shown) {
  std::string dir = ConfigDir();
  std::optional<std::string> path = FindConfigFile(dir);
  if (!path) return u"No se pudo cargar Config desde " + shown(TextFromPath(dir) + u"firma.cfg");
  TStringList config = ReadConfigFile(*path);
  filename = config.Values(u"FILENAME");
  password = config.Values(u"PASSWORD");
  return std::nullopt;
}

// The report when FILENAME names no existing file; a relative name is taken
// from the current directory.
std::optional<std::u16string> TWebModule1::FirmarCheckCertificateFile(const std::u16string& filename,
                                                                      ShownValue shown) {
  if (FileExists(PathFromText(filename))) return std::nullopt;
  return u"No existe archivo \"" + shown(filename) + u"\"";
}

// Loads the PKCS #12 file into Cert, or takes it from the cache of a
// persistent process; the report when it does not load or brings no private
// key.
std::optional<std::u16string> TWebModule1::FirmarLoadCertificate(const std::u16string& filename,
                                                                 const std::u16string& password) {
  // The file's state is taken before the load: a file replaced meanwhile no
  // longer matches it and is loaded again by the next request.
  std::optional<TPfxFileState> state;
  if (certificates_) state = TPfxFileState::Of(PathFromText(filename), password);
  if (state) {
    if (std::shared_ptr<TX509Certificate> cached = certificates_->Find(*state)) {
      Cert = std::move(cached);
      return std::nullopt;
    }
  }
  if (!Cert->LoadFromPfx(filename, password)) return u"No se pudo cargar PFX";
  if (!Cert->HasPrivateKey()) return u"Certificado no tiene clave privada";
  if (state) certificates_->Store(*state, Cert);
  return std::nullopt;
}

}  // namespace quelvo
