// A certificate name as one slash-separated string: "/C=UY/O=ACME/CN=ACME".
#pragma once

#include <string>
#include <vector>

#include "platform/crypto/x509_certificate.h"

namespace quelvo {

// Every attribute in certificate order as "/" short name "=" value; types
// without a short name are written as their dotted identifier. Nothing is
// escaped, so a "/" or "=" inside a value stays as it is.
std::u16string DistinguishedNameString(
    const std::vector<TElX509Certificate::NameAttribute>& name);

}  // namespace quelvo
