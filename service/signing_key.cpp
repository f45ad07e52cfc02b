// The signing key of a request: chosen, loaded through the cache, and
// recorded in the request log; on the operation routes also refused when it
// is too weak, and given the algorithm the request asks for.
#include "platform/crypto/certificate_strength.h"
#include "platform/unicode.h"
#include "service/direct_document.h"
#include "service/cfe_fields.h"
#include "service/key_choice.h"
#include "service/min_rsa_bits_setting.h"
#include "service/query_string.h"
#include "service/route_answers.h"
#include "service/web_module.h"

namespace quelvo {
namespace {

// ?algorithm=rsa-sha256 and the like; the default when absent.
TElXMLSignatureAlgorithm RequestedAlgorithm(const TWebRequest& request) {
  std::optional<std::u16string> name = QueryParameter(request, u"algorithm");
  if (!name) return kDefaultSignatureAlgorithm;
  std::optional<TElXMLSignatureAlgorithm> algorithm = SignatureAlgorithmByName(Utf16ToUtf8(*name));
  if (!algorithm)
    throw ERouteFailure(400, "unknown algorithm \"" + Utf16ToUtf8(*name) + "\": algorithm= is " +
                                 kSignatureAlgorithmNames + ". Nothing was signed.");
  return *algorithm;
}

}  // namespace

TKeyring TWebModule1::Keys(const TRouteSettings& settings) const {
  return TKeyring(settings.config_dir, settings.settings, certificates_, key_files_, company_keys_);
}

std::optional<std::u16string> TWebModule1::LoadSigningKey(const TRouteSettings& settings, const std::string& name,
                                                          TShownValue shown) {
  return UseSigningKey(settings, Keys(settings).Load(name, shown));
}

std::optional<std::u16string> TWebModule1::UseSigningKey(const TRouteSettings& settings, TLoadedKey key) {
  // The signer signs with the key loaded here and looks nothing up in the
  // personal store: it is not read.
  Signer = std::make_unique<TX509Signer>(CertificateStore());
  Signer->Options().MinRsaBits = MinRsaBitsSetting(settings.settings);
  if (!key.certificate) {
    // An empty certificate (opening the personal store) only when there is
    // no key: a loaded key comes from the cache and needs none.
    Cert = std::make_shared<TX509Certificate>(settings.settings);
    if (key.name.empty()) return key.report;
    return u"Key \"" + Utf8ToUtf16(key.name) + u"\": " + key.report;
  }
  Cert = std::move(key.certificate);
  if (log_record_) {
    log_record_->key_name = key.name.empty() ? "default" : key.name;  // "default": the key Firma.cfg names
    log_record_->serial = Utf16ToUtf8(Cert->SerialNumber());
  }
  return std::nullopt;
}

void TWebModule1::RequireSigningKey(const TWebRequest& request, const TRouteSettings& settings,
                                    const std::string& name, std::u16string_view ruc_emisor) {
  const TElXMLSignatureAlgorithm algorithm = RequestedAlgorithm(request);
  TKeyring keys = Keys(settings);
  std::optional<TLoadedKey> key;
  if (name.empty()) key = keys.LoadKeyForRut(ruc_emisor);
  if (std::optional<std::u16string> report = UseSigningKey(settings, key ? std::move(*key) : keys.Load(name)))
    throw ERouteFailure(500, Utf16ToUtf8(*report));
  // A key under the floor is the server's configuration at fault, not the
  // document: refused here, before the signer would take it for the latter.
  if (int bits = Cert->cert ? RsaKeyBits(*Cert->cert) : 0; bits && bits < Signer->Options().MinRsaBits)
    throw ERouteFailure(500, WeakSigningKeyMessage(bits, Signer->Options().MinRsaBits));
  Signer->Options().SetAlgorithm(algorithm);
}

void TWebModule1::PrepareDocumentAndKey(TWebRequest& request, unsigned parse_options,
                                        bool by_rut) {
  TRouteSettings settings = TRouteSettings::Of(request.RequestSettings());
  const std::string named = NamedKey(request, settings);  // a bad name is refused before the document is read
  RequireDocumentBody(request);
  LoadPostedDocument(request, xml, parse_options);
  RequireSigningKey(request, settings, named, by_rut && named.empty() ? DocumentRucEmisor(xml) : u"");
}

}  // namespace quelvo
