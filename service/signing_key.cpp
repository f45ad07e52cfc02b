// The signing key of a request: chosen, loaded through the cache, and
// recorded in the request log.
#include "platform/unicode.h"
#include "service/direct_document.h"
#include "service/key_choice.h"
#include "service/min_rsa_bits_setting.h"
#include "service/route_answers.h"
#include "service/web_module.h"

namespace quelvo {

TKeyring TWebModule1::Keys(const TRouteSettings& settings) const { return TKeyring(settings.config_dir, certificates_); }

std::optional<std::u16string> TWebModule1::LoadSigningKey(const TRouteSettings& settings, const std::string& name,
                                                          TShownValue shown) {
  Cert = std::make_shared<TX509Certificate>();
  Signer = std::make_unique<TX509Signer>();
  Signer->MinRsaBits = MinRsaBitsSetting();
  TLoadedKey key = Keys(settings).Load(name, shown);
  if (!key.certificate) {
    if (name.empty()) return key.report;
    return u"Key \"" + Utf8ToUtf16(name) + u"\": " + key.report;
  }
  Cert = std::move(key.certificate);
  if (log_record_) {
    log_record_->key_name = name.empty() ? "default" : name;  // "default": the key Firma.cfg names
    log_record_->serial = Utf16ToUtf8(Cert->SerialNumber());
  }
  return std::nullopt;
}

void TWebModule1::RequireSigningKey(const TRouteSettings& settings, const std::string& name) {
  if (std::optional<std::u16string> report = LoadSigningKey(settings, name))
    throw ERouteFailure(500, Utf16ToUtf8(*report));
}

void TWebModule1::PrepareDocumentAndKey(TWebRequest& request, unsigned parse_options,
                                        bool by_rut) {
  TRouteSettings settings = TRouteSettings::Current();
  NamedKey(request, settings);  // a bad name is refused before the document is read
  RequireDocumentBody(request);
  LoadPostedDocument(request, xml, parse_options);
  TKeyring keys = Keys(settings);
  RequireSigningKey(settings, ChooseKey(request, settings, keys, by_rut ? &xml : nullptr));
}

}  // namespace quelvo
