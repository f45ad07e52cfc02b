// Firmar, the default action: signs the posted document with the
// configured PKCS #12 key. Each step is a function of its own.
#include "platform/exception.h"
#include "service/config_file.h"
#include "service/web_module.h"

namespace quelvo {

void TWebModule1::WebModule1FirmarAction(TWebActionItem&, TWebRequest&, TWebResponse& response, bool&) {
  Cert = std::make_unique<TX509Certificate>();
  // TODO(signing): create Signer here too, before the configuration is read.
  std::u16string filename, password;
  if (!FirmarLoadConfiguration(response, filename, password)) return;
  if (!FirmarCheckCertificateFile(response, filename)) return;
  if (!FirmarLoadCertificate(response, filename, password)) return;
  // TODO(signing): prepare the signer, take the document from the request
  // and answer with the signed text. Until then no request is answered as
  // if it had been signed.
  throw Exception("Signing is not available in this build");
}

// Reads FILENAME and PASSWORD; answers and returns false when there is no
// configuration file.
bool TWebModule1::FirmarLoadConfiguration(TWebResponse& response, std::u16string& filename,
                                          std::u16string& password) {
  std::string dir = ConfigDir();
  std::optional<std::string> path = FindConfigFile(dir);
  if (!path) {
    response.SetContent(u"No se pudo cargar Config desde " + TextFromPath(dir) + u"firma.cfg");
    return false;
  }
  TStringList config = ReadConfigFile(*path);
  filename = config.Values(u"FILENAME");
  password = config.Values(u"PASSWORD");
  return true;
}

// Answers and returns false when FILENAME names no existing file; a relative
// name is taken from the current directory.
bool TWebModule1::FirmarCheckCertificateFile(TWebResponse& response, const std::u16string& filename) {
  if (FileExists(PathFromText(filename))) return true;
  response.SetContent(u"No existe archivo \"" + filename + u"\"");
  return false;
}

// Loads the PKCS #12 file into Cert; answers and returns false when it does
// not load or brings no private key.
bool TWebModule1::FirmarLoadCertificate(TWebResponse& response, const std::u16string& filename,
                                        const std::u16string& password) {
  if (!Cert->LoadFromPfx(filename, password)) {
    response.SetContent(u"No se pudo cargar PFX");
    return false;
  }
  if (!Cert->HasPrivateKey()) {
    response.SetContent(u"Certificado no tiene clave privada");
    return false;
  }
  return true;
}

}  // namespace quelvo
