#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ascii.h"
#include "platform/settings.h"
#include "platform/unicode.h"

namespace quelvo {
namespace {

// Consumes `word` at the front of `s`.
bool Take(std::string_view& s, std::string_view word) {
  if (s.substr(0, word.size()) != word) return false;
  s.remove_prefix(word.size());
  return true;
}
void TakeSeparator(std::string_view& s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '_' || s[0] == ' ')) s.remove_prefix(1);
}
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Maps the accepted spellings onto one canonical name: iso[-_ ]8859[-_ ]N,
// [windows|win|cp|ms][-_ ]125N and the Latin-1 aliases. (By hand: compiling
// a regular expression costs more than the whole of a small signing request.)
std::string CanonicalName(std::string_view name) {
  std::string n = AsciiLowered(name);
  std::string_view rest = n;
  if (Take(rest, "iso")) {
    TakeSeparator(rest);
    if (Take(rest, "8859")) {
      TakeSeparator(rest);
      if (AllDigits(rest) && rest.size() <= 2) return "iso-8859-" + std::string(rest);
    }
  }
  rest = n;
  if (!Take(rest, "windows") && !Take(rest, "win") && !Take(rest, "cp")) Take(rest, "ms");
  TakeSeparator(rest);
  if (rest.size() == 4 && rest.substr(0, 3) == "125" && AllDigits(rest)) return "windows-" + std::string(rest);
  if (n == "latin1" || n == "latin-1" || n == "l1" || n == "cp819" || n == "ibm819" || n == "28591")
    return "iso-8859-1";
  return n;
}

// Windows-1252, the default code page of every answer, is built in: asking
// iconv for it loads two conversion modules in every request. Its bytes
// 0x80 to 0x9F; 0 where the code page leaves a byte undefined.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

void BuildLatin1Table(std::array<char16_t, 256>& table) {
  for (int b = 0; b < 256; ++b) table[b] = static_cast<char16_t>(b);
}

void BuildWindows1252Table(std::array<char16_t, 256>& table, std::array<bool, 256>& defined) {
  BuildLatin1Table(table);
  for (int b = 0x80; b < 0xA0; ++b) {
    defined[b] = kWindows1252High[b - 0x80] != 0;
    if (defined[b]) table[b] = kWindows1252High[b - 0x80];
  }
}

// Builds the byte table with the system's iconv; false for unknown or
// multi-byte charsets.
bool BuildTable(const std::string& name, std::array<char16_t, 256>& table, std::array<bool, 256>& defined) {
  std::string upper = name;
  for (char& c : upper) c = AsciiUpper(c);
  iconv_t cd = iconv_open("UTF-16LE", upper.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool single_byte = true;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* inp = &in;
    char* outp = out;
    std::size_t inleft = 1, outleft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    if (r == static_cast<std::size_t>(-1) && errno == EINVAL) {
      single_byte = false;  // a lead byte: not a single-byte charset
      break;
    }
    defined[b] = r != static_cast<std::size_t>(-1) && sizeof out - outleft == 2;
    if (!defined[b]) {
      table[b] = static_cast<char16_t>(b);
    } else {
      table[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                       (static_cast<unsigned char>(out[1]) << 8));
    }
  }
  iconv_close(cd);
  return single_byte;
}

}  // namespace

SingleByteCharset::SingleByteCharset(std::string name, const std::array<char16_t, 256>& table,
                                     const std::array<bool, 256>& defined)
    : name_(std::move(name)), to_unicode_(table), defined_(defined) {
  // Later bytes never override earlier ones, so the first byte of a
  // character wins where a table repeats one.
  from_latin1_.fill(-1);
  for (int b = 255; b >= 0; --b) {
    if (table[b] < 0x100) from_latin1_[table[b]] = static_cast<short>(b);
    else from_unicode_[table[b]] = static_cast<unsigned char>(b);
  }
  for (char16_t c = 0; c < 0x80; ++c)
    if (from_latin1_[c] != static_cast<short>(c)) ascii_compatible_ = false;
}

const SingleByteCharset* SingleByteCharset::Find(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<SingleByteCharset>> known;
  // UTF-8, the encoding most documents declare, is no single-byte charset;
  // asking iconv to find that out costs a request a module load.
  if (IsUtf8CharsetName(name)) return nullptr;
  std::string canonical = CanonicalName(name);
  if (canonical.empty()) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = known.find(canonical);
  if (it != known.end()) return it->second.get();
  std::unique_ptr<SingleByteCharset> charset;
  std::array<char16_t, 256> table;
  std::array<bool, 256> defined;
  defined.fill(true);
  if (canonical == "iso-8859-1") {
    BuildLatin1Table(table);
    charset.reset(new SingleByteCharset(canonical, table, defined));
  } else if (canonical == "windows-1252") {
    BuildWindows1252Table(table, defined);
    charset.reset(new SingleByteCharset(canonical, table, defined));
  } else if (BuildTable(canonical, table, defined)) {
    charset.reset(new SingleByteCharset(canonical, table, defined));
  }
  const SingleByteCharset* result = charset.get();
  known.emplace(canonical, std::move(charset));
  return result;
}

bool IsUtf8CharsetName(std::string_view name) {
  return EqualsIgnoringAsciiCase(name, "utf-8") || EqualsIgnoringAsciiCase(name, "utf8");
}

const SingleByteCharset& SingleByteCharset::Latin1() {
  static const SingleByteCharset* latin1 = Find("iso-8859-1");
  return *latin1;
}

bool IsKnownCharsetName(std::string_view name) {
  return IsUtf8CharsetName(name) || SingleByteCharset::Find(name) != nullptr;
}

const SingleByteCharset* SingleByteCharset::ForDeclaredEncoding(std::string_view name) {
  const SingleByteCharset* charset = Find(name);
  if (charset && charset->Name() == "iso-8859-1") return Find("windows-1252");
  return charset;
}

namespace {

// The code page of the settings in force on this thread; null: the process's.
thread_local const SingleByteCharset* ansi_in_force = nullptr;

}  // namespace

const SingleByteCharset& SingleByteCharset::AnsiNamed(std::string_view name) {
  const SingleByteCharset* found = name.empty() ? nullptr : Find(name);
  return found ? *found : *Find("windows-1252");
}

const SingleByteCharset& SingleByteCharset::Ansi() {
  if (ansi_in_force) return *ansi_in_force;
  static const SingleByteCharset& process = AnsiNamed(Settings::Process().ansi_codepage);
  return process;
}

AnsiCodePageScope::AnsiCodePageScope(const Settings& settings) : previous_(ansi_in_force) {
  ansi_in_force = &SingleByteCharset::AnsiNamed(settings.ansi_codepage);
}

AnsiCodePageScope::~AnsiCodePageScope() { ansi_in_force = previous_; }

bool SingleByteCharset::FromUnicodeAbove(char16_t ch, unsigned char& byte) const {
  auto it = from_unicode_.find(ch);
  if (it == from_unicode_.end()) return false;
  byte = it->second;
  return true;
}

std::u16string SingleByteCharset::Decode(std::string_view bytes) const {
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = to_unicode_[static_cast<unsigned char>(bytes[i])];
  return out;
}

std::string SingleByteCharset::Encode(std::u16string_view text, char substitute) const {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_compatible_) {
      i = AppendAsciiRun(out, text, i);
      if (i == text.size()) break;
    }
    char16_t c = text[i];
    unsigned char b;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(substitute);
      ++i;
    } else if (FromUnicode(c, b)) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back(substitute);
    }
  }
  return out;
}

std::u16string AnsiToUnicode(std::string_view bytes) { return SingleByteCharset::Ansi().Decode(bytes); }
std::string UnicodeToAnsi(std::u16string_view text) { return SingleByteCharset::Ansi().Encode(text); }

}  // namespace quelvo
