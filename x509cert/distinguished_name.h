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

// The attributes of a slash string in reverse order, joined by ",":
// "/C=UY/O=A/CN=X" gives "CN=X,O=A,C=UY". A "/" inside a value splits it, and
// an empty piece ends the walk.
std::u16string ReversedDistinguishedName(const std::u16string& slash_string);

// Up to twelve characters after the first "/SN=RUC" of a subject's slash
// string; empty without one.
std::u16string ExtractRut(const std::u16string& subject_string);

}  // namespace quelvo
