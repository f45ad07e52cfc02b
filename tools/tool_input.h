// What quelvo-tool commands read, the same way in every command: files (or
// standard input for "-"), XML documents decoded as XML does (or, with
// --upload-encoding, as the signing service decodes an upload), password
// files, and the key options of the signing commands.
#pragma once

#include <string>
#include <vector>

#include "tools/arguments.h"
#include "tools/input_bytes.h"
#include "x509cert/x509_certificate.h"
#include "xmldoc/xml_document.h"

namespace quelvo::tool {

// The whole file; "-" reads standard input. Raises "Cannot open file "X".
// REASON".
std::string ReadFile(const std::string& path);
// The file's text, UTF-8 with a leading byte order mark dropped; raises
// "... is not UTF-8 text" for other bytes. For text that is not XML.
std::u16string ReadUtf8Text(const std::string& path);
// The name under which the library opens a file a command names ("-" is
// standard input).
std::string InputPath(const std::string& path);
// The first line of a password file ("-" reads standard input), without its
// line break; a file keeps the password out of the process list.
std::string ReadPasswordFile(const std::string& path);

// How a command decodes the XML files it reads.
enum class XmlDecoding {
  kXml,     // byte order mark, else the declaration's encoding, else UTF-8
  kUpload,  // as the signing service reads an upload: the ANSI code page in place of UTF-8
};
// The flag of every command that reads XML files, and what it chose.
inline constexpr OptionSpec kUploadEncodingOption = {"--upload-encoding", nullptr};
XmlDecoding DecodingOf(const Arguments& args);

// The document's text, decoded as `decoding` says (an upload's text is the
// document component's, with CR LF line ends).
std::u16string ReadXmlText(const std::string& path, XmlDecoding decoding);
// Fills the component's lines from the file, without parsing them.
void ReadDocumentLines(TXMLDocument& xml, const std::string& path, XmlDecoding decoding);
// Fills the component from the file and activates it with `parse_options`;
// EDOMParseError when it is no XML document.
void LoadDocumentFile(TXMLDocument& xml, const std::string& path, XmlDecoding decoding,
                      unsigned parse_options = 0);
// The document's text as UTF-8 behind a byte order mark, which every reader
// takes before a declaration or a default encoding of its own.
std::string ReadXmlAsMarkedUtf8(const std::string& path, XmlDecoding decoding);
// The bytes to give the engine's own reader, which decodes as XML does: the
// file as it is, or with --upload-encoding the marked UTF-8 above.
std::string ReadXmlBytes(const std::string& path, XmlDecoding decoding);
// The same bytes where the reader takes a view: a file is mapped, not read.
InputBytes XmlInput(const std::string& path, XmlDecoding decoding);

// --pfx FILE with --password PASS or --password-file FILE|-.
// Inline, so that it is made before the registrars of every file that uses it.
inline const std::vector<OptionSpec> kSigningKeyOptions = {
    {"--pfx", "FILE"}, {"--password", "PASS"}, {"--password-file", "FILE"}};
struct SigningKey {
  std::string pfx;
  std::string password;
};
// The key options given; UsageError when they are incomplete.
SigningKey SigningKeyOf(const Arguments& args);

// --min-rsa-bits N: the least RSA key size that signs or verifies, 2048
// unless given; UsageError for what is no number, EElXMLSecurityError
// under 1024.
inline constexpr OptionSpec kMinRsaBitsOption = {"--min-rsa-bits", "N"};
int MinRsaBitsOf(const Arguments& args);

// Loads the PKCS #12 file; false (with "No se pudo cargar PFX" on standard
// error) when it is not accepted.
bool LoadSigningCertificate(const SigningKey& key, TX509Certificate& certificate);

// Writes `text` to standard output in UTF-8.
void WriteUtf8(const std::u16string& text);

}  // namespace quelvo::tool
