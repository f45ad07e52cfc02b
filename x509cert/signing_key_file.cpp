#include "x509cert/signing_key_file.h"

#include <filesystem>

#include "platform/unicode.h"

namespace quelvo {

TLoadedKey LoadKeyFromConfig(const TStringList& config, const Settings& settings, TCertificateCache* cache,
                             TShownValue shown) {
  TLoadedKey key;
  std::u16string filename = config.Values(u"FILENAME");
  std::u16string password = config.Values(u"PASSWORD");
  std::string path = Utf16ToUtf8(filename);
  // The file's state is taken before the load: a file replaced meanwhile no
  // longer matches it and is loaded again by the next request. With a cache
  // that one look at the file also tells whether it is there.
  std::optional<TPfxFileState> state;
  if (cache) state = TPfxFileState::Of(path, password);
  std::error_code error;
  // A NUL would end the name where the system reads it: "a\0.p12" is no file.
  if (path.empty() || path.find('\0') != std::string::npos ||
      !(cache ? state.has_value() : std::filesystem::is_regular_file(path, error))) {
    key.report = u"No existe archivo \"" + (shown ? shown(filename) : filename) + u"\"";
    return key;
  }
  if (state) {
    if ((key.certificate = cache->Find(*state))) return key;
  }
  auto certificate = std::make_shared<TX509Certificate>(settings);
  if (!certificate->LoadFromPfx(filename, password)) {
    key.report = u"No se pudo cargar PFX";
  } else if (!certificate->HasPrivateKey()) {
    key.report = u"Certificado no tiene clave privada";
  } else {
    if (state) cache->Store(*state, certificate);
    key.certificate = std::move(certificate);
  }
  return key;
}

}  // namespace quelvo
