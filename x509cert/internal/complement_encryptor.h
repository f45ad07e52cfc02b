// TComplementEncryptor: the fiscal complement of an invoice (its
// Compl_Fiscal_Data) encrypted for the tax authority (DGI) under a fresh
// Triple-DES key carried for the authority's certificate
// (TX509Signer::Encrypt_Complemento). Keeps nothing between calls.
#pragma once

#include <string>

#include "platform/settings.h"
#include "platform/stream.h"
#include "xmlsec/signature/key_info.h"

namespace quelvo {

class TComplementEncryptor {
 public:
  // Encrypts for the certificate of the PEM file `recipientPemPath`.
  explicit TComplementEncryptor(std::string recipientPemPath) : recipient_pem_path_(std::move(recipientPemPath)) {}

  // `s` with the first Compl_Fiscal_Data child of its root replaced by an
  // EncryptedData element, without declaration, tabs or line breaks. Raises
  // the parser's, encryptor's and file-opening errors.
  std::u16string Encrypt(const std::u16string& s) const;

  // QUELVO_DGI_CERT when set, else dgi.pem in the configuration directory.
  static std::string DgiCertificatePath(const Settings& settings);

 private:
  // Gives `data` the first certificate of the PEM text in `stream`, or none
  // when there is none or it does not read; raises nothing.
  static void LoadPemCertificate(TStream& stream, const std::u16string& passPhrase, TElXMLKeyInfoX509Data& data);

  std::string recipient_pem_path_;
};

}  // namespace quelvo
