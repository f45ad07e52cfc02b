/*
 * Helpers for an RSA key-size floor. CheckedMinRsaBits throws for a floor below kLowestMinRsaBits
 * and otherwise returns it unchanged. The message helpers put bit counts into text, and
 * IsBrokenHash matches four exact, case-sensitive names.
 */
#include "xmlsec/signature/rsa_key_floor.h"

#include "xmlsec/xml_errors.h"

namespace quelvo {

int CheckedMinRsaBits(int bits) {
  if (bits < kLowestMinRsaBits)
    throw EElXMLSecurityError("The least RSA key size cannot be under " + std::to_string(kLowestMinRsaBits) +
                              " bits (" + std::to_string(bits) + " given)");
  return bits;
}

std::string WeakSigningKeyMessage(int bits, int floor) {
  return "Weak key (" + std::to_string(bits) + " bits): signing takes an RSA key of at least " +
         std::to_string(floor) + " bits";
}

std::string WeakKeyReason(int bits) { return "weak key (" + std::to_string(bits) + " bits)"; }

bool IsBrokenHash(std::string_view name) {
  return name == "MD2" || name == "MD4" || name == "MD5" || name == "SHA-1";
}

}  // namespace quelvo
