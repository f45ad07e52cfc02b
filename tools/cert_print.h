// The "Name: value" lines in which quelvo-tool shows a certificate object.
#pragma once

#include <string>

#include "x509cert/x509_certificate.h"

namespace quelvo::tool {

void PrintLine(const char* name, const std::string& value);
void PrintLine(const char* name, const std::u16string& value);
// Loaded, the key, validity and serial lines, then every Subject. and
// Issuer. field.
void PrintCertificate(const TX509Certificate& certificate, bool loaded);

}  // namespace quelvo::tool
