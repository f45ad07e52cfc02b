/*
 * Builds XML signatures by hand on the caller's component. AddSignedInfo and AddSignedInfoDAE
 * digest a text form of the document and append a Signature element that holds only SignedInfo.
 * IssuerInfoText writes KeyInfo as literal text. X509CertOnXml walks
 * Signature/KeyInfo/X509Data/X509Certificate to read a certificate back out. Canonico reloads a
 * source through the scratch component into the engine document as ISO-8859-1. The static methods
 * share no state; only Canonico uses the members xml_ and document_.
 */
#include "x509cert/internal/hand_built_signer.h"

#include "platform/ascii.h"
#include "x509cert/funciones.h"
#include "x509cert/internal/hand_built_digests.h"
#include "x509cert/node_text.h"
#include "x509cert/internal/signature_lookup.h"
#include "xmlsec/signature/algorithm_uris.h"

namespace quelvo {
namespace {

// Everything after the first colon, so "ds:X509Data" gives "X509Data"; a name without a colon
// comes back whole.
std::u16string_view LocalName(std::u16string_view name) {
  std::size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// The first child element of `parent` named `name`, by qualified name or by
// local name within the parent's namespace.
std::optional<TXMLNode> FindChild(const TXMLNode& parent, std::u16string_view name) {
  // Looked up at most once, on the first child whose local name matches but whose qualified name
  // does not, then reused for later children.
  std::optional<std::u16string> parent_namespace;
  for (const TXMLNode& child : parent.ChildNodes()) {
    if (child.NodeType() != TXMLNodeType::Element) continue;
    const std::u16string child_name = child.NodeName();
    // An exact qualified-name match wins without any namespace check.
    if (child_name == name) return child;
    if (LocalName(child_name) != name) continue;
    if (!parent_namespace) parent_namespace = parent.NamespaceURI();
    // A prefixed child counts only when it shares its parent's namespace; e.g. under ds:KeyInfo in
    // the signature namespace, ds:X509Data matches "X509Data".
    if (child.NamespaceURI() == *parent_namespace) return child;
  }
  return std::nullopt;
}

// The character data of an element's children.
std::u16string ElementText(const TXMLNode& element) {
  // Only Text and CData children are joined, in document order, so an element holding just child
  // elements or comments yields empty text.
  std::u16string text;
  for (const TXMLNode& child : element.ChildNodes())
    if (child.NodeType() == TXMLNodeType::Text || child.NodeType() == TXMLNodeType::CData)
      text += child.NodeValue();
  return text;
}

// Appends the Signature element that holds only the signed information.
void AppendSignedInfo(TXMLNode parent, std::u16string_view uri, std::u16string_view digest) {
  // Every element goes in kXmlDsigNamespace, which FindChild's namespace rule relies on to find
  // them again; no SignatureValue or KeyInfo is added here.
  TXMLNode signature = parent.AddChild(u"Signature", kXmlDsigNamespace);
  TXMLNode signed_info = signature.AddChild(u"SignedInfo", kXmlDsigNamespace);
  signed_info.AddChild(u"CanonicalizationMethod", kXmlDsigNamespace)
      .SetAttribute(u"Algorithm", CanonicalizationMethodUri(xcmCanon));
  signed_info.AddChild(u"SignatureMethod", kXmlDsigNamespace)
      .SetAttribute(u"Algorithm", SignatureMethodUri(xsmRSA_SHA1));
  TXMLNode reference = signed_info.AddChild(u"Reference", kXmlDsigNamespace);
  // An empty uri, as AddSignedInfoDAE passes, refers to the whole document containing the
  // signature.
  reference.SetAttribute(u"URI", uri);
  reference.AddChild(u"Transforms", kXmlDsigNamespace)
      .AddChild(u"Transform", kXmlDsigNamespace)
      .SetAttribute(u"Algorithm", kEnvelopedSignatureUri);
  reference.AddChild(u"DigestMethod", kXmlDsigNamespace)
      .SetAttribute(u"Algorithm", DigestMethodUri(xdmSHA1));
  reference.AddChild(u"DigestValue", kXmlDsigNamespace).AppendText(digest);
}

// The last child of a Signature named KeyInfo or ds:KeyInfo, in any letter
// case.
std::optional<TXMLNode> FindKeyInfoNode(const TXMLNode& signature) {
  // Each match overwrites found, so the last one wins; the comparison is on the qualified name, so
  // only no prefix or the prefix ds can match.
  std::optional<TXMLNode> found;
  for (const TXMLNode& child : signature.ChildNodes()) {
    const std::u16string name = child.NodeName();
    if (EqualsIgnoringAsciiCase(name, u"KEYINFO") || EqualsIgnoringAsciiCase(name, u"DS:KEYINFO")) found = child;
  }
  return found;
}

}  // namespace

std::u16string THandBuiltSigner::AddSignedInfo(TXMLDocument& xml, const std::u16string& Url) {
  TXMLNode root = xml.DocumentElement();
  // The digest is taken before the append, over the root without the new Signature, which the
  // declared enveloped-signature transform lets a verifier remove again.
  const std::u16string digest = Utf16Sha1Base64(AsciiFoldXml(NodeToCanonicalText(root)));
  AppendSignedInfo(root, Url, digest);
  // Serialised again after the append, so the returned text includes the Signature element.
  return NodeToCanonicalText(xml.DocumentElement());
}

std::u16string THandBuiltSigner::AddSignedInfoDAE(TXMLDocument& xml) {
  // Unlike AddSignedInfo, this digests the whole trimmed document text, declaration included, and
  // skips AsciiFoldXml.
  const std::u16string digest = Utf16Sha1Base64(TrimText(xml.Text()));
  AppendSignedInfo(xml.DocumentElement(), u"", digest);
  return xml.Text();
}

std::u16string THandBuiltSigner::IssuerInfoText(const TX509Certificate& certificate) {
  // The serial number is the one of the certificate whose issuer is named,
  // so that the pair names a certificate that exists.
  return u"<KeyInfo>\r\n<X509Data>\r\n<X509IssuerSerial>\r\n<X509IssuerName>" +
         AsciiFold(certificate.Issuer().FullName, 0) + u"</X509IssuerName>\r\n<X509SerialNumber>" +
         certificate.SerialNumberDec() + u"</X509SerialNumber>\r\n</X509IssuerSerial>\r\n</X509Data>\r\n</KeyInfo>\r\n";
}

std::unique_ptr<TX509Certificate> THandBuiltSigner::X509CertOnXml(const TXMLNode& RootNode) {
  // Matched by upper-cased qualified name, so a ds:Signature child is not found and the result is
  // null.
  std::optional<TXMLNode> signature = FindSignatureNode(RootNode);
  if (!signature) return nullptr;
  std::optional<TXMLNode> key_info = FindKeyInfoNode(*signature);
  if (!key_info) return nullptr;
  std::optional<TXMLNode> data = FindChild(*key_info, u"X509Data");
  if (!data) return nullptr;
  std::optional<TXMLNode> certificate = FindChild(*data, u"X509Certificate");
  if (!certificate) return nullptr;
  // A form decoding may have turned the plus signs of the base64 into spaces.
  std::u16string text = TrimText(ElementText(*certificate));
  for (char16_t& c : text)
    if (c == u' ') c = u'+';
  auto result = std::make_unique<TX509Certificate>();
  result->LoadFromBase64(text);
  return result;
}

void THandBuiltSigner::Canonico(const std::u16string& Source) {
  // Deactivated before the options and lines change, then reactivated after AddLine so the single
  // line is parsed with white space preserved.
  xml_.SetActive(false);
  xml_.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
  xml_.ClearLines();
  // Tabs and line breaks go before parsing, so they do not turn into preserved white-space text
  // nodes.
  xml_.AddLine(RemoveTabsAndLineBreaks(Source));
  xml_.SetActive(true);
  xml_.SetEncoding(u"ISO-8859-1");
  TMemoryStream latin1;
  xml_.SaveToStream(latin1);
  // Rewound because writing left the position at the end; the engine document then reads the same
  // bytes with the same ISO-8859-1 encoding.
  latin1.SetPosition(0);
  document_.LoadFromStream(latin1, u"ISO-8859-1", true);
}

}  // namespace quelvo
