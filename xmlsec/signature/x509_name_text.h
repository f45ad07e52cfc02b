// The texts of X509IssuerName, X509SubjectName and X509SerialNumber.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/x509_certificate.h"

namespace quelvo {

// A distinguished name from its last attribute to its first, "TYPE=value"
// pairs joined by ", "; well-known types by their short names (CN, C, O, OU,
// E, L, ST, STREET, UID, DC), others by their dotted identifier. Values are
// escaped: a backslash before , = + < > \ ; and the double quote, "\#" for a
// leading "#", "\XX" (upper-case hex) for characters below U+0020 and for
// leading or trailing spaces.
std::u16string DistinguishedNameText(const std::vector<TElX509Certificate::NameAttribute>& name);

// The serial number bytes (unsigned, big-endian) as decimal text, "0" when
// empty; or as upper-case hexadecimal text when `hex` is true.
std::u16string SerialNumberText(std::string_view serial, bool hex);

}  // namespace quelvo
