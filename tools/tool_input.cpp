#include "tools/tool_input.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "platform/unicode.h"

namespace quelvo::tool {

std::string ReadFile(const std::string& path) {
  if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + path + "\"");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::u16string ReadUtf8Text(const std::string& path) {
  std::string bytes = ReadFile(path);
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::optional<std::u16string> decoded = TryUtf8ToUtf16(text);
  if (!decoded) throw std::runtime_error((path == "-" ? "the input" : "\"" + path + "\"") + " is not UTF-8 text");
  return std::move(*decoded);
}

std::string ReadPasswordFile(const std::string& path) {
  std::string text;
  if (path == "-") {
    std::getline(std::cin, text);
  } else {
    text = ReadFile(path);
    text = text.substr(0, text.find('\n'));
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

void LoadDocumentFile(TXMLDocument& xml, const std::string& path) {
  TMemoryStream bytes(ReadFile(path));
  xml.LoadLinesFromStream(bytes);
  xml.SetActive(true);
}

bool SigningKeyOptions::Take(const std::vector<std::string>& args, std::size_t& i) {
  const std::string& option = args[i];
  if (option != "--pfx" && option != "--password" && option != "--password-file") return false;
  if (i + 1 >= args.size()) throw std::runtime_error("missing value after " + option);
  const std::string& value = args[++i];
  if (option == "--pfx") {
    pfx = value;
  } else {
    password = option == "--password" ? value : ReadPasswordFile(value);
    have_password = true;
  }
  return true;
}

bool LoadSigningCertificate(const SigningKeyOptions& options, TX509Certificate& certificate) {
  if (certificate.LoadFromPfx(Utf8ToUtf16(options.pfx), Utf8ToUtf16(options.password))) return true;
  std::fputs("No se pudo cargar PFX\n", stderr);
  return false;
}

void WriteUtf8(const std::u16string& text) {
  std::string out = Utf16ToUtf8(text);
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace quelvo::tool
