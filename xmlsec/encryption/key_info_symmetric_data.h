// Symmetric key material for encryption: the data key with its
// initialisation vector, and the key-info data that carries it.
#pragma once

#include <cstddef>
#include <string>

#include "xmlsec/signature/key_info.h"

namespace quelvo {

// A secret key and the initialisation vector to use it with (raw bytes).
class TElXMLSymmetricKey {
 public:
  const std::string& Value() const { return value_; }
  void SetValue(std::string value) { value_ = std::move(value); }
  const std::string& IV() const { return iv_; }
  void SetIV(std::string iv) { iv_ = std::move(iv); }

  // A fresh random key of `bits` bits (a whole number of bytes).
  void Generate(std::size_t bits);
  // A fresh random initialisation vector of `bits` bits.
  void GenerateIV(std::size_t bits);

 private:
  std::string value_;
  std::string iv_;
};

// Key-info data holding a symmetric key. It signs nothing and writes no
// element of its own.
class TElXMLKeyInfoSymmetricData : public TElXMLKeyInfoData {
 public:
  TElXMLSymmetricKey& Key() { return key_; }
  const TElXMLSymmetricKey& Key() const { return key_; }

  const PrivateKey* SigningKey() const override { return nullptr; }
  bool IsEmpty() const override { return key_.Value().empty(); }
  void SaveToXML(TElXMLDOMElement*, TElXMLFormatter&) const override {}

 private:
  TElXMLSymmetricKey key_;
};

}  // namespace quelvo
