/*
 * Reads a command's inputs in one shared way and writes its UTF-8 output. ReadFile is the single
 * source of bytes, with "-" meaning standard input. The XML readers build on one another and
 * choose by XmlDecoding: either the bytes are decoded as XML, or they are loaded through the
 * document component as an upload and its text is re-encoded as UTF-8 behind a byte order mark.
 * The option helpers turn the key, password and RSA-size flags into values and report bad usage
 * through Arguments::Fail.
 */
#include "tools/tool_input.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "xmlsec/signature/rsa_key_floor.h"

namespace quelvo::tool {

std::string ReadFile(const std::string& path) {
  // Standard input is read byte for byte to its end, because istreambuf_iterator skips no white
  // space.
  if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  TFileStream file(path, TFileStream::fmOpenRead);
  return file.ReadAll();
}

std::u16string ReadUtf8Text(const std::string& path) {
  std::string bytes = ReadFile(path);
  std::string_view text = bytes;
  // Only a mark at the very start is dropped, and it is three bytes long.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::optional<std::u16string> decoded = TryUtf8ToUtf16(text);
  if (!decoded) throw std::runtime_error((path == "-" ? "the input" : "\"" + path + "\"") + " is not UTF-8 text");
  return std::move(*decoded);
}

std::string InputPath(const std::string& path) { return path == "-" ? "/dev/stdin" : path; }

std::string ReadPasswordFile(const std::string& path) {
  std::string text;
  if (path == "-") {
    std::getline(std::cin, text);
  } else {
    text = ReadFile(path);
    // Keeps the text before the first line feed, or all of it when there is none, which matches
    // what the standard-input branch reads.
    text = text.substr(0, text.find('\n'));
  }
  // One trailing carriage return is dropped, so "pw\r\n" and "pw\n" both give "pw"; an empty file
  // gives an empty password.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

XmlDecoding DecodingOf(const Arguments& args) {
  return args.Has(kUploadEncodingOption.name) ? XmlDecoding::kUpload : XmlDecoding::kXml;
}

void ReadDocumentLines(TXMLDocument& xml, const std::string& path, XmlDecoding decoding) {
  if (decoding == XmlDecoding::kUpload) xml.LoadLinesFromBytes(ReadFile(path));
  else xml.LoadLinesAsXml(ReadFile(path));
}

std::u16string ReadXmlText(const std::string& path, XmlDecoding decoding) {
  if (decoding == XmlDecoding::kXml) return DecodeXmlText(ReadFile(path));
  TXMLDocument xml;
  ReadDocumentLines(xml, path, decoding);
  return xml.Text();
}

void LoadDocumentFile(TXMLDocument& xml, const std::string& path, XmlDecoding decoding, unsigned parse_options) {
  ReadDocumentLines(xml, path, decoding);
  // The lines are filled first and the options are set before SetActive, which activates the
  // component with them.
  xml.SetParseOptions(parse_options);
  xml.SetActive(true);
}

std::string ReadXmlAsMarkedUtf8(const std::string& path, XmlDecoding decoding) {
  return "\xEF\xBB\xBF" + Utf16ToUtf8(ReadXmlText(path, decoding));
}

std::string ReadXmlBytes(const std::string& path, XmlDecoding decoding) {
  return decoding == XmlDecoding::kXml ? ReadFile(path) : ReadXmlAsMarkedUtf8(path, decoding);
}

InputBytes XmlInput(const std::string& path, XmlDecoding decoding) {
  return decoding == XmlDecoding::kXml ? InputBytes::OfFile(path) : InputBytes(ReadXmlAsMarkedUtf8(path, decoding));
}

int MinRsaBitsOf(const Arguments& args) {
  std::optional<std::string> value = args.Value(kMinRsaBitsOption.name);
  if (!value) return kDefaultMinRsaBits;
  // Allowing at most six digits keeps std::stoi within int range: "4096" passes, while "1234567"
  // and "-1" are usage errors.
  if (value->empty() || value->size() > 6 || value->find_first_not_of("0123456789") != std::string::npos)
    args.Fail("--min-rsa-bits takes a number of bits, not \"" + *value + "\"");
  return CheckedMinRsaBits(std::stoi(*value));
}

SigningKey SigningKeyOf(const Arguments& args) {
  SigningKey key;
  key.pfx = args.Value("--pfx").value_or("");
  if (key.pfx.empty()) args.Fail("--pfx FILE is needed");
  if (args.OneOf({"--password", "--password-file"}, true) == "--password")
    key.password = *args.Value("--password");
  else
    key.password = ReadPasswordFile(*args.Value("--password-file"));
  return key;
}

bool LoadSigningCertificate(const SigningKey& key, TX509Certificate& certificate) {
  if (certificate.LoadFromPfx(Utf8ToUtf16(key.pfx), Utf8ToUtf16(key.password))) return true;
  std::fputs("No se pudo cargar PFX\n", stderr);
  return false;
}

void WriteUtf8(const std::u16string& text) {
  std::string out = Utf16ToUtf8(text);
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace quelvo::tool
