// TX509Signer: the signer of the signing library, a facade over its
// document families. It holds the certificate, the signature options and
// the key information to sign with; each family runs in a class of its own
// that owns the working documents it uses: the generic enveloped signing
// (SignXml), the tax authority's CFE (SignXmlEFact, SignXmlDGI), SOAP
// (SignSoap), the hand-built signature, and the encryption of the fiscal
// complement (Encrypt_Complemento).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/date_time.h"
#include "platform/settings.h"
#include "platform/stream.h"
#include "x509cert/funciones.h"
#include "x509cert/signature_options.h"
#include "x509cert/signature_setup.h"
#include "x509cert/signed_cfe.h"
#include "x509cert/x509_certificate.h"
#include "xmldoc/xml_document.h"
#include "xmlsec/signature/signer.h"

namespace quelvo {

class TEnvelopedXmlSigner;
class TCFEDocumentSigner;
class TSoapSigner;
class THandBuiltSigner;

class TX509Signer {
 public:
  TX509Signer();
  // The same with `store` as the store of Cert() instead of the personal
  // store, which is then not read: a caller that signs with the certificate
  // it assigns and never looks one up in Cert() passes an empty store.
  explicit TX509Signer(CertificateStore store);
  ~TX509Signer();
  TX509Signer(const TX509Signer&) = delete;
  TX509Signer& operator=(const TX509Signer&) = delete;

  // ---- Certificate, key information and options.

  // Key information from `Certificate` (shared, not copied): the certificate
  // itself and/or its issuer and serial number. The result carries nothing.
  int AssignX509Certificate(const TX509Certificate& Certificate, bool IncludeX509Cert,
                            bool IncludeIssuerSerial);
  // Makes Cert() share the certificate held by `X509Cert`.
  void AssignCert(const TX509Certificate& X509Cert);
  // Recorded in Options(); no operation reads them.
  void SetAddX509Certificate(bool value) { setup_.Options().AddX509Certificate = value; }
  void SetAddRSAKeyValue(bool value) { setup_.Options().AddRSAKeyValue = value; }
  // The signer's own certificate object, empty until AssignCert or a load
  // into it: SignCode and get_Issuer_Info_node read it. Signing uses the
  // certificate of AssignX509Certificate.
  TX509Certificate& Cert() { return cert_; }
  const TX509Certificate& Cert() const { return cert_; }
  // What the signatures are made with: algorithms, canonicalisation, the
  // least RSA key size.
  TSignatureOptions& Options() { return setup_.Options(); }
  const TSignatureOptions& Options() const { return setup_.Options(); }
  // The key information AssignX509Certificate made; null before.
  const TElXMLKeyInfoX509Data* X509KeyData() const { return setup_.KeyData(); }

  // ---- Generic enveloped signing.

  // Signs the document of an active component; returns the signed document
  // as text, without XML declaration and without white space at either end.
  std::u16string SignXml(TXMLDocument& xml);
  // The same signed document as the bytes of an answer: in `charset`, with
  // numeric character references for what it cannot hold (a name or
  // instruction it cannot hold raises EXMLDocError), or in UTF-8 when
  // `charset` is null. Written straight from the signed tree, without the
  // text SignXml returns.
  std::string SignXmlAnswer(TXMLDocument& xml, const SingleByteCharset* charset);
  // Signs the document held in `Ms` (from its start); the signature is
  // written with the XML Signature namespace as default namespace.
  std::u16string SignXml(TMemoryStream& Ms);
  // Reports a missing private key of Cert(); always returns the empty text.
  std::u16string SignCode(const std::u16string& Code);

  // The last child of `node` whose name, upper-cased, is "SIGNATURE".
  static std::optional<TXMLNode> FindSignatureNode(const TXMLNode& node);
  // The text after the first ">" when "<?xml" occurs in it, else the text.
  static std::u16string StripXmlDeclaration(const std::u16string& text);
  // The generator's formatting events: no white space between elements, and
  // base64 longer than 64 characters in lines of 64, each ended by LF.
  void FormatSignatureElement(TElXMLSigner* sender, TElXMLDOMElement* element, int level,
                              const std::u16string& path, std::u16string& StartTagWhitespace,
                              std::u16string& EndTagWhitespace) const;
  void FormatSignatureText(TElXMLSigner* sender, std::u16string& text, TElXMLTextType textType,
                           int level, const std::u16string& path) const;

  // ---- CFE documents of the tax authority.

  // Stamps "TmstFirma" into the document-type element unless the root's
  // first element is "Caratula", signs the last "CFE" child of the root (or
  // the root) and returns the signed document as one line without
  // declaration. A document already signed at its root comes back as the
  // component's text, unchanged. `xml` holds the signed document afterwards.
  std::u16string SignXmlEFact(TXMLDocument& xml);
  // The same text for a caller that needs nothing more of `xml` (a service
  // answering with it), with the DigestValue of the CFE's signature: under
  // the root's last child element whose local name is CFE (else the root),
  // its last XML Signature child, and in that the last SignedInfo, Reference
  // and DigestValue; empty when there is none or it is not base64 text.
  // `xml` never gets the signed document back (it is left released, or as it
  // was), so nothing is parsed a second time, and a UTF-8 document goes to
  // the signer as parsed, without being written and read again.
  TSignedCFE SignXmlEFactText(TXMLDocument& xml);
  // Flattens the document (no tabs or line breaks), signs its root and
  // returns the canonical signed document as one line without declaration.
  std::u16string SignXmlDGI(TXMLDocument& xml);
  // The time of SignXmlEFact's "TmstFirma" stamp, in UTC (the machine's
  // clock unless set).
  void SetUtcClock(std::function<CivilTime()> clock);
  // The upper half of Latin-1 (but the soft hyphen) as decimal character
  // references; see EscapeLatin1UpperHalf.
  static std::u16string EscXmlFirmaIso(std::u16string_view source) { return EscapeLatin1UpperHalf(source); }

  // ---- SOAP envelopes and WS-Security signing.

  // The tax authority's reception envelope: `source` in a CDATA section of
  // Datain/xmlData inside the element `action` (with the default namespace
  // `xmlns` when not empty). A "]]>" in `source` is split across two CDATA
  // sections, so the envelope stays well-formed and carries it unchanged.
  static std::u16string create_ENV_DGI(const std::u16string& source, const std::u16string& action,
                                       const std::u16string& xmlns);
  // The Kova service's RPC envelope: `source` as the content of the string
  // parameter Data of operation Add, not escaped.
  static std::u16string create_ENV_KOVA(const std::u16string& source);
  // Signs the SOAP message in `xml` with a WS-Security signature over its
  // Body by the certificate of X509KeyData (carried in a binary security
  // token); `xml` then holds the signed message in canonical form with
  // comments, and its text (every line followed by CR LF) is returned.
  std::u16string SignSoap(TXMLDocument& xml);
  // Does nothing; returns the empty text.
  std::u16string Quelvo_extermo(int id_Quelvo, const std::u16string& addr, const std::u16string& Texto);

  // ---- Encryption of the fiscal complement for the tax authority.

  // `s` with the first Compl_Fiscal_Data child of its root replaced by an
  // EncryptedData element for the certificate of DgiCertificatePath of the
  // process's settings (or `recipientPemPath`), without declaration, tabs or
  // line breaks. Raises the parser's, encryptor's and file-opening errors.
  std::u16string Encrypt_Complemento(const std::u16string& s) const;
  std::u16string Encrypt_Complemento(const std::u16string& s, const std::string& recipientPemPath) const;
  // The text of Signature/KeyInfo/X509Data/X509Certificate under `node`
  // (names as FindSignatureNode matches them), or empty.
  std::u16string GetSignCertificateEnc(const TXMLNode& node) const;
  // QUELVO_DGI_CERT when set, else dgi.pem in the configuration directory.
  static std::string DgiCertificatePath(const Settings& settings);

  // ---- The hand-built signature: signed information assembled on the
  // platform document, digests as text, key information as text.

  // Digests the document element's NodeToCanonicalText, folded with
  // AsciiFoldXml, and appends a Signature element holding only the signed
  // information (reference URI `Url`); returns NodeToCanonicalText of the
  // document element after the append.
  std::u16string AddSignedInfo(TXMLDocument& xml, const std::u16string& Url);
  // The same over the trimmed text form of `xml` (declaration included), with
  // the reference URI ""; returns the text form after the append.
  std::u16string AddSignedInfoDAE(TXMLDocument& xml);
  // sha1ENC of the node's NodeToCompactText.
  static std::u16string HashNode(const TXMLNode& node);
  // SHA-1 and MD5 of the text's UTF-16LE bytes, base64.
  static std::u16string sha1ENC(const std::u16string& Input);
  static std::u16string md5ENC(const std::u16string& Input);
  // MD5 of the text as 7-bit bytes ("?" for every code unit above U+007F),
  // lower-case hex.
  static std::u16string md5(const std::u16string& Input);
  // sha1ENC of the whole stream, from its first byte, read as ANSI text.
  static std::u16string Sha1Body(TStream& Request);
  // The whole content of `M` whatever its position, as ANSI text; empty for
  // no stream.
  static std::u16string MemoryStreamToString(const TMemoryStream* M);
  // Base64 decoded as the signing action decodes a body, each byte becoming
  // the character of the same value.
  static std::u16string Decode(const std::u16string& texto);
  // The KeyInfo text naming Cert() by issuer and serial number, eight lines
  // each ended by CR LF.
  std::u16string get_Issuer_Info_node() const;
  // The certificate of the unprefixed Signature child of `RootNode`, taken
  // from KeyInfo/X509Data/X509Certificate; null when any of them is missing.
  // Raises the certificate reader's error for text that is no certificate.
  static std::unique_ptr<TX509Certificate> X509CertOnXml(const TXMLNode& RootNode);
  // Loads `Source`, without tabs and line breaks, into the hand-built path's
  // scratch component and engine document as ISO-8859-1; returns the empty
  // text.
  std::u16string Canonico(const std::u16string& Source);
  // Return the empty text and change nothing.
  std::u16string SignHash(const std::u16string& Hash);
  std::u16string SignXmlDAE(TXMLDocument& xml, const std::u16string& PemFile);

 private:
  // Each family's signer, made on first use: a signer that signs one kind
  // of document makes only that family's working documents.
  TEnvelopedXmlSigner& Enveloped();
  TCFEDocumentSigner& CFE();
  TSoapSigner& Soap();
  THandBuiltSigner& HandBuilt();

  TX509Certificate cert_;
  TSignatureSetup setup_;
  std::unique_ptr<TEnvelopedXmlSigner> enveloped_;
  std::unique_ptr<TCFEDocumentSigner> cfe_;
  std::unique_ptr<TSoapSigner> soap_;
  std::unique_ptr<THandBuiltSigner> hand_built_;
};

}  // namespace quelvo
