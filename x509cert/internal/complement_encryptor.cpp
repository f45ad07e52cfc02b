#include "x509cert/internal/complement_encryptor.h"

#include "platform/config_dir.h"
#include "platform/crypto/cert_reader.h"
#include "platform/settings.h"
#include "platform/unicode.h"
#include "x509cert/funciones.h"
#include "xmlsec/encryption/encryptor.h"
#include "xmlsec/encryption/key_info_symmetric_data.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

constexpr char16_t kComplementName[] = u"Compl_Fiscal_Data";
constexpr char16_t kDgiKeyName[] = u"CERT_DGI_EFACTURA";
constexpr char16_t kDgiRecipient[] = u"name:CERT_DGI_EFACTURA";
constexpr char kDefaultDgiCertificate[] = "dgi.pem";

// The `index`-th child node (0-based), or null.
TElXMLDOMNode* ChildAt(const TElXMLDOMNode* node, int index) {
  TElXMLDOMNode* child = node ? node->FirstChild() : nullptr;
  while (child && index-- > 0) child = child->NextSibling();
  return child;
}

// The document as text from the plain serialisation (UTF-8 with a byte
// order mark).
std::u16string PlainText(TElXMLDOMDocument& document) {
  TMemoryStream stream;
  document.SaveToStream(stream);
  std::string_view bytes = stream.Data();
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return Utf8ToUtf16(bytes);
}

}  // namespace

std::string TComplementEncryptor::DgiCertificatePath(const Settings& settings) {
  if (!settings.dgi_cert.empty()) return settings.dgi_cert;
  return ConfigDir(settings) + kDefaultDgiCertificate;
}

std::u16string TComplementEncryptor::Encrypt(const std::u16string& s) const {
  // The text is ours to encode: the byte order mark makes the parser read it
  // as the UTF-8 it is, whatever encoding its declaration names.
  TMemoryStream input("\xEF\xBB\xBF" + Utf16ToUtf8(s + u"\r\n"));
  TElXMLDOMDocument document;
  document.LoadFromStream(input, u"utf-8", true);

  // Searched under the root element, also when a line break, comment or
  // instruction comes before it.
  TElXMLDOMElement* root = document.DocumentElement();
  TElXMLDOMNode* complement = root ? root->FindNode(kComplementName) : nullptr;

  TElXMLEncryptor encryptor;
  encryptor.SetEncryptKey(true);
  encryptor.SetEncryptionMethod(xem3DES);
  encryptor.SetKeyName(kDgiKeyName);
  encryptor.SetEncryptedDataType(xedtElement);
  encryptor.SetKeyEncryptionType(xetKeyTransport);
  encryptor.SetKeyTransportMethod(xktRSA15);
  encryptor.SetKeyWrapMethod(xwm3DES);

  TElXMLKeyInfoSymmetricData data_key;
  data_key.Key().Generate(192);
  data_key.Key().GenerateIV(64);
  encryptor.SetKeyData(&data_key);

  TElXMLKeyInfoX509Data recipient;
  {
    TFileStream file(recipient_pem_path_, TFileStream::fmOpenRead);
    LoadPemCertificate(file, u"", recipient);
  }
  recipient.SetIncludeKeyValue(false);
  recipient.SetIncludeDataParams({});
  encryptor.SetKeyEncryptionKeyData(&recipient);
  encryptor.SetKeyName(kDgiKeyName);

  encryptor.Encrypt(complement);
  TElXMLEncryptedData& result = *encryptor.EncryptedData();
  result.EncryptionPrefix.clear();
  result.SignaturePrefix.clear();
  result.EncryptedKey().Recipient = kDgiRecipient;

  TElXMLDOMElement* encrypted;
  try {
    encrypted = encryptor.Save(&document);
  } catch (const Exception& e) {
    throw EElXMLError("Encrypted data saving failed. (" + e.Message() + ")");
  }

  // The EncryptedKey's KeyInfo names the key instead of holding the empty
  // X509Data.
  TElXMLDOMNode* key_key_info = ChildAt(ChildAt(ChildAt(encrypted, 1), 0), 1);
  if (!key_key_info || !key_key_info->FirstChild())
    throw EElXMLError("Encrypted data saving failed. (no EncryptedKey KeyInfo)");
  key_key_info->RemoveChild(key_key_info->FirstChild());
  TElXMLDOMElement* key_name = document.CreateElement(u"KeyName");
  key_name->AppendChild(document.CreateTextNode(kDgiKeyName));
  key_key_info->AppendChild(key_name);

  complement->ParentNode()->ReplaceChild(encrypted, complement);

  return TrimText(RemoveTabsAndLineBreaks(StripXmlDeclaration(PlainText(document))));
}

void TComplementEncryptor::LoadPemCertificate(TStream& stream, const std::u16string& passPhrase,
                                              TElXMLKeyInfoX509Data& data) {
  (void)passPhrase;  // certificates are never encrypted; keys are not read here
  data.SetCertificate(std::make_shared<TElX509Certificate>());
  try {
    stream.SetPosition(0);
    PemContents pem = ReadPem(stream.ReadAll());
    if (pem.certificates.empty()) {
      data.SetCertificate(nullptr);
      return;
    }
    data.SetCertificate(std::make_shared<TElX509Certificate>(std::move(pem.certificates.front())));
  } catch (const std::exception&) {
    data.SetCertificate(nullptr);
  }
}

}  // namespace quelvo
