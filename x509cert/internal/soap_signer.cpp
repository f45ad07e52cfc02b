#include "x509cert/internal/soap_signer.h"

#include "xmlsec/soap/wss_signature_handler.h"

namespace quelvo {

std::u16string TSoapSigner::SignSoap(TXMLDocument& xml) {
  // A real round trip: the caller's component stays as it was when signing
  // fails.
  TMemoryStream source;
  xml.SaveToStream(source);
  source.SetPosition(0);
  document_.LoadFromStream(source, u"UTF-8", true);
  source.Clear();

  message_.LoadFromXML(&document_);
  auto owned = std::make_unique<TElXMLWSSSignatureHandler>();
  TElXMLWSSSignatureHandler& handler = *owned;
  const TSignatureOptions& options = setup_.Options();
  handler.SetDigestMethod(options.DigestMethod);
  handler.SetRsaSignatureMethod(options.SignatureMethod);
  handler.SetMinRsaBits(options.MinRsaBits);
  message_.AddSignature(std::move(owned));
  TElXMLSOAPBody* body = message_.Envelope()->Body();
  handler.AddReference(body ? body->XMLElement() : nullptr, true);
  handler.Sign(setup_.KeyData() ? setup_.KeyData()->Certificate() : nullptr, wecInBinarySecurityToken);

  TMemoryStream canonical;
  document_.SaveToStream(canonical, xcmCanonComment_v1_1, u"");
  canonical.SetPosition(0);
  // White space between elements is part of what the signature covers.
  xml.SetParseOptions(xml.ParseOptions() | TXMLDocument::poPreserveWhiteSpace);
  xml.LoadFromStream(canonical);
  canonical.Clear();
  return xml.Text();
}

}  // namespace quelvo
