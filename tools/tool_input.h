// What quelvo-tool commands read: files (or standard input for "-"), password
// files, and the key options that the signing commands share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/xml_document/xml_document.h"
#include "x509cert/x509_certificate.h"

namespace quelvo::tool {

// The whole file; "-" reads standard input. Raises "Cannot open file ...".
std::string ReadFile(const std::string& path);
// The file's text, UTF-8 with a leading byte order mark dropped; raises
// "... is not UTF-8 text" for other bytes.
std::u16string ReadUtf8Text(const std::string& path);
// The first line of a password file ("-" reads standard input), without its
// line break; a file keeps the password out of the process list.
std::string ReadPasswordFile(const std::string& path);

// Fills `xml` from a file as the signing action does from an uploaded one
// (encoding by byte-order mark, declaration or ANSI code page) and activates
// it; EDOMParseError when it is no XML document.
void LoadDocumentFile(TXMLDocument& xml, const std::string& path);

// --pfx FILE with --password PASS or --password-file FILE|-.
struct SigningKeyOptions {
  std::string pfx;
  std::string password;
  bool have_password = false;

  // Takes args[i] and its value when args[i] is one of these options, and
  // then leaves `i` on the value. Raises when the value is missing.
  bool Take(const std::vector<std::string>& args, std::size_t& i);
  bool Complete() const { return !pfx.empty() && have_password; }
};

// Loads the PKCS #12 file; false (with "No se pudo cargar PFX" on standard
// error) when it is not accepted.
bool LoadSigningCertificate(const SigningKeyOptions& options, TX509Certificate& certificate);

// Writes `text` to standard output in UTF-8.
void WriteUtf8(const std::u16string& text);

}  // namespace quelvo::tool
