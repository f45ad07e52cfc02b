#include "x509cert/funciones.h"

namespace quelvo {
namespace {

// The base letter of an accented Spanish vowel or Ñ/ñ, or 0.
char16_t SpanishBaseLetter(char16_t c) {
  switch (c) {
    case u'\u00C1': return u'A';
    case u'\u00C9': return u'E';
    case u'\u00CD': return u'I';
    case u'\u00D3': return u'O';
    case u'\u00DA': return u'U';
    case u'\u00E1': return u'a';
    case u'\u00E9': return u'e';
    case u'\u00ED': return u'i';
    case u'\u00F3': return u'o';
    case u'\u00FA': return u'u';
    case u'\u00D1': return u'N';
    case u'\u00F1': return u'n';
    default: return 0;
  }
}

// The letter whose UTF-8 bytes, read as Windows-1252, are U+00C3 followed by
// `second`, for the four letters that are repaired; or 0.
char16_t MisreadUtf8Letter(char16_t second) {
  switch (second) {
    case u'\u00B1': return u'n';  // ñ
    case u'\u00B3': return u'o';  // ó
    case u'\u00AD': return u'i';  // í
    case u'\u2018': return u'N';  // Ñ
    default: return 0;
  }
}

}  // namespace

std::u16string EscapeLatin1UpperHalf(std::u16string_view source) {
  std::u16string out;
  out.reserve(source.size());
  for (char16_t c : source) {
    if (c >= 161 && c <= 255 && c != 173) {
      out += u"&#";
      out += static_cast<char16_t>(u'0' + c / 100);
      out += static_cast<char16_t>(u'0' + c / 10 % 10);
      out += static_cast<char16_t>(u'0' + c % 10);
      out += u';';
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string AsciiFold(std::u16string_view text, int max_length) {
  // First the escape, the deletion of "<" and ">" and the single-letter folds:
  // a deleted "<" or ">" can join a misread pair, which the second pass then
  // repairs, while a deleted line break cannot (the pairs are repaired before
  // line breaks go).
  std::u16string folded;
  folded.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'&') {
      folded += u"&amp;";
    } else if (c == u'<' || c == u'>') {
      continue;
    } else if (char16_t base = SpanishBaseLetter(c)) {
      folded += base;
    } else {
      folded += c;
    }
  }
  std::u16string out;
  out.reserve(folded.size());
  for (std::size_t i = 0; i < folded.size(); ++i) {
    char16_t c = folded[i];
    if (c == u'\u00C3' && i + 1 < folded.size()) {
      if (char16_t letter = MisreadUtf8Letter(folded[i + 1])) {
        out += letter;
        ++i;
        continue;
      }
    }
    if (c == u'\n' || c == u'\r' || c == u'\u0081') continue;
    if (c == u'\u00C3') {
      out += u'A';  // the lead byte of a pair that was not repaired
      continue;
    }
    if (c >= u'\u008B' && c <= u'\u00FF') continue;
    out += c;
  }
  if (max_length > 0 && out.size() > static_cast<std::size_t>(max_length)) out.resize(max_length);
  return TrimText(out);
}

std::u16string AsciiFoldXml(std::u16string_view text) {
  // Every pattern is one character, so one pass gives the result of the
  // ordered replacements.
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'&') {
      out += u"&amp;";
    } else if (char16_t base = SpanishBaseLetter(c)) {
      out += base;
    } else if (c == u'\r' || c == u'\n' || (c >= u'\u008B' && c <= u'\u00FF')) {
      continue;  // the acute accent U+00B4 is in this range
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string RemoveTabsAndLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (c != u'\t' && c != u'\n' && c != u'\r') out += c;
  return out;
}

std::u16string_view TrimmedView(std::u16string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return text.substr(first, last - first);
}

std::u16string TrimText(std::u16string_view text) { return std::u16string(TrimmedView(text)); }

std::u16string_view WithoutXmlDeclaration(std::u16string_view text) {
  if (text.find(u"<?xml") != std::u16string_view::npos) text.remove_prefix(text.find(u'>') + 1);
  return text;
}

std::u16string StripXmlDeclaration(std::u16string_view text) { return std::u16string(WithoutXmlDeclaration(text)); }

}  // namespace quelvo
