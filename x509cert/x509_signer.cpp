/*
 * Offers one signer object whose methods forward to specialised helpers: enveloped signing, CFE
 * document signing, SOAP signing, a hand-built signature, complement encryption and digest
 * functions. The enveloped, CFE and SOAP helpers are built from the shared setup_ on first use,
 * and the hand-built one without it. As a result, only the helpers a caller reaches are ever
 * created. AssignX509Certificate stores key information in setup_, while AssignCert shares a
 * certificate with cert_, which the SignCode check and the issuer text read.
 */
#include "x509cert/x509_signer.h"

#include <utility>

#include "platform/user_message.h"
#include "x509cert/internal/cfe_document_signer.h"
#include "x509cert/internal/complement_encryptor.h"
#include "x509cert/internal/enveloped_xml_signer.h"
#include "x509cert/internal/hand_built_digests.h"
#include "x509cert/internal/hand_built_signer.h"
#include "x509cert/internal/signature_lookup.h"
#include "x509cert/internal/soap_envelopes.h"
#include "x509cert/internal/soap_signer.h"

namespace quelvo {

TX509Signer::TX509Signer() = default;
// cert_ looks certificates up in the given store instead of the personal store that the default
// constructor opens.
TX509Signer::TX509Signer(CertificateStore store) : cert_(std::move(store)) {}
TX509Signer::~TX509Signer() = default;

TEnvelopedXmlSigner& TX509Signer::Enveloped() {
  // Created on the first call and reused afterwards; CFE, Soap and HandBuilt follow the same
  // pattern.
  if (!enveloped_) enveloped_ = std::make_unique<TEnvelopedXmlSigner>(setup_);
  return *enveloped_;
}

TCFEDocumentSigner& TX509Signer::CFE() {
  if (!cfe_) cfe_ = std::make_unique<TCFEDocumentSigner>(setup_);
  return *cfe_;
}

TSoapSigner& TX509Signer::Soap() {
  if (!soap_) soap_ = std::make_unique<TSoapSigner>(setup_);
  return *soap_;
}

THandBuiltSigner& TX509Signer::HandBuilt() {
  if (!hand_built_) hand_built_ = std::make_unique<THandBuiltSigner>();
  return *hand_built_;
}

// ---- Certificate and key information.

int TX509Signer::AssignX509Certificate(const TX509Certificate& Certificate, bool IncludeX509Cert,
                                       bool IncludeIssuerSerial) {
  // The return value is 0 in every case.
  setup_.AssignKeyInfo(Certificate, IncludeX509Cert, IncludeIssuerSerial);
  return 0;
}

// cert is a shared pointer, so both objects now use one certificate object.
void TX509Signer::AssignCert(const TX509Certificate& X509Cert) { cert_.cert = X509Cert.cert; }

// ---- Generic enveloped signing.

std::u16string TX509Signer::SignXml(TXMLDocument& xml) { return Enveloped().SignXml(xml); }

std::string TX509Signer::SignXmlAnswer(TXMLDocument& xml, const SingleByteCharset* charset) {
  return Enveloped().SignXmlAnswer(xml, charset);
}

std::u16string TX509Signer::SignXml(TMemoryStream& Ms) { return Enveloped().SignXml(Ms); }

std::u16string TX509Signer::SignCode(const std::u16string&) {
  // Only reports when no private key is available; the result is empty text either way.
  if (!cert_.HasPrivateKey()) ShowUserMessage("No hay Clave Privada Disponible para firmar.");
  return {};
}

std::optional<TXMLNode> TX509Signer::FindSignatureNode(const TXMLNode& node) {
  return quelvo::FindSignatureNode(node);
}

std::u16string TX509Signer::StripXmlDeclaration(const std::u16string& text) {
  return quelvo::StripXmlDeclaration(text);
}

void TX509Signer::FormatSignatureElement(TElXMLSigner*, TElXMLDOMElement* element, int, const std::u16string&,
                                         std::u16string& StartTagWhitespace,
                                         std::u16string& EndTagWhitespace) const {
  quelvo::FormatSignatureElement(element, StartTagWhitespace, EndTagWhitespace);
}

void TX509Signer::FormatSignatureText(TElXMLSigner*, std::u16string& text, TElXMLTextType textType, int,
                                      const std::u16string&) const {
  quelvo::FormatSignatureText(text, textType);
}

// ---- CFE documents.

std::u16string TX509Signer::SignXmlEFact(TXMLDocument& xml) { return CFE().SignXmlEFact(xml); }

TSignedCFE TX509Signer::SignXmlEFactText(TXMLDocument& xml) { return CFE().SignXmlEFactText(xml); }

std::u16string TX509Signer::SignXmlDGI(TXMLDocument& xml) { return CFE().SignXmlDGI(xml); }

// Creates the CFE helper if needed, so the clock is stored on the same helper that later CFE
// signing calls use.
void TX509Signer::SetUtcClock(std::function<CivilTime()> clock) { CFE().UtcClock = std::move(clock); }

// ---- SOAP.

std::u16string TX509Signer::create_ENV_DGI(const std::u16string& source, const std::u16string& action,
                                           const std::u16string& xmlns) {
  return DgiReceptionEnvelope(source, action, xmlns);
}

std::u16string TX509Signer::create_ENV_KOVA(const std::u16string& source) { return KovaEnvelope(source); }

std::u16string TX509Signer::SignSoap(TXMLDocument& xml) { return Soap().SignSoap(xml); }

// Returns empty text without reading its arguments.
std::u16string TX509Signer::Quelvo_extermo(int, const std::u16string&, const std::u16string&) { return {}; }

// ---- Encryption of the fiscal complement.

std::u16string TX509Signer::Encrypt_Complemento(const std::u16string& s) const {
  // Takes the recipient certificate path from the process settings.
  return Encrypt_Complemento(s, DgiCertificatePath(Settings::Process()));
}

std::u16string TX509Signer::Encrypt_Complemento(const std::u16string& s, const std::string& recipientPemPath) const {
  // A new encryptor is built for each call from the given PEM path.
  return TComplementEncryptor(recipientPemPath).Encrypt(s);
}

std::u16string TX509Signer::GetSignCertificateEnc(const TXMLNode& node) const {
  return SignatureCertificateText(node);
}

std::string TX509Signer::DgiCertificatePath(const Settings& settings) {
  return TComplementEncryptor::DgiCertificatePath(settings);
}

// ---- The hand-built signature.

std::u16string TX509Signer::AddSignedInfo(TXMLDocument& xml, const std::u16string& Url) {
  return THandBuiltSigner::AddSignedInfo(xml, Url);
}

std::u16string TX509Signer::AddSignedInfoDAE(TXMLDocument& xml) { return THandBuiltSigner::AddSignedInfoDAE(xml); }

// This and the following digest and text helpers forward unchanged to the hand-built digest
// functions.
std::u16string TX509Signer::HashNode(const TXMLNode& node) { return CompactNodeSha1Base64(node); }

std::u16string TX509Signer::sha1ENC(const std::u16string& Input) { return Utf16Sha1Base64(Input); }

std::u16string TX509Signer::md5ENC(const std::u16string& Input) { return Utf16Md5Base64(Input); }

std::u16string TX509Signer::md5(const std::u16string& Input) { return AsciiMd5Hex(Input); }

std::u16string TX509Signer::Sha1Body(TStream& Request) { return AnsiStreamSha1Base64(Request); }

std::u16string TX509Signer::MemoryStreamToString(const TMemoryStream* M) { return AnsiTextOf(M); }

std::u16string TX509Signer::Decode(const std::u16string& texto) { return DecodeBase64ToLatin1(texto); }

// The issuer text comes from cert_, the certificate set by AssignCert.
std::u16string TX509Signer::get_Issuer_Info_node() const { return THandBuiltSigner::IssuerInfoText(cert_); }

std::unique_ptr<TX509Certificate> TX509Signer::X509CertOnXml(const TXMLNode& RootNode) {
  return THandBuiltSigner::X509CertOnXml(RootNode);
}

std::u16string TX509Signer::Canonico(const std::u16string& Source) {
  // The helper's result is discarded, and this method returns empty text.
  HandBuilt().Canonico(Source);
  return {};
}

// Returns empty text without reading its argument.
std::u16string TX509Signer::SignHash(const std::u16string&) { return {}; }

std::u16string TX509Signer::SignXmlDAE(TXMLDocument&, const std::u16string&) { return {}; }

}  // namespace quelvo
