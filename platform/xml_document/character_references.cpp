#include "platform/xml_document/character_references.h"

#include <algorithm>
#include <cstdio>

#include "platform/xml_document/xml_document.h"

namespace quelvo {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

class Referencer {
 public:
  Referencer(std::u16string_view xml, const SingleByteCharset& charset)
      : xml_(xml), charset_(charset) {
    out_.reserve(xml.size());
  }

  std::u16string Run() {
    while (i_ < xml_.size()) {
      // Runs of ASCII text, the bulk of most documents, are copied in one go.
      std::size_t run = i_;
      while (run < xml_.size() && xml_[run] < 0x80 && xml_[run] != u'<') ++run;
      if (run > i_) {
        out_.append(xml_.substr(i_, run - i_));
        i_ = run;
        continue;
      }
      if (xml_[i_] != u'<') {
        CopyEscaping();
      } else if (StartsWith(u"<!--")) {
        CopyThrough(u"-->");
      } else if (StartsWith(u"<![CDATA[")) {
        CopyCData();
      } else if (StartsWith(u"<?")) {
        CopyInstruction();
      } else if (StartsWith(u"<!")) {
        CopyDeclaration();
      } else {
        CopyTag();
      }
    }
    return std::move(out_);
  }

 private:
  bool StartsWith(std::u16string_view s) const { return xml_.substr(i_, s.size()) == s; }

  void CopyThrough(std::u16string_view end) {
    std::size_t stop = xml_.find(end, i_);
    stop = stop == std::u16string_view::npos ? xml_.size() : stop + end.size();
    out_.append(xml_.substr(i_, stop - i_));
    i_ = stop;
  }

  // A document type declaration: copied up to its closing ">", skipping the
  // internal subset in brackets.
  void CopyDeclaration() {
    int depth = 0;
    std::size_t start = i_;
    for (; i_ < xml_.size(); ++i_) {
      char16_t c = xml_[i_];
      if (c == u'[') ++depth;
      if (c == u']') --depth;
      if (c == u'>' && depth <= 0) {
        ++i_;
        break;
      }
    }
    out_.append(xml_.substr(start, i_ - start));
  }

  bool Holds(char16_t c) const { return c < 0x80 || charset_.Defines(c); }

  // The character at `i_` (a surrogate pair as one), consumed.
  char32_t TakeCodePoint() {
    char32_t code = xml_[i_++];
    if (IsHighSurrogate(static_cast<char16_t>(code)) && i_ < xml_.size() && IsLowSurrogate(xml_[i_]))
      code = 0x10000 + ((code - 0xD800) << 10) + (xml_[i_++] - 0xDC00);
    return code;
  }

  void AppendReference(char32_t code) {
    out_ += u"&#";
    for (char ch : std::to_string(static_cast<unsigned long>(code))) out_.push_back(static_cast<char16_t>(ch));
    out_.push_back(u';');
  }

  [[noreturn]] void Refuse(const char* what, char32_t code) const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04lX", static_cast<unsigned long>(code));
    throw EXMLDocError(std::string(what) + " holds the character U+" + hex + ", which " + charset_.Name() +
                       " cannot hold and no character reference can stand for there");
  }

  // One character of text or of an attribute value.
  void CopyEscaping() {
    if (Holds(xml_[i_])) {
      out_.push_back(xml_[i_++]);
      return;
    }
    AppendReference(TakeCodePoint());
  }

  // A CDATA section: what the charset cannot hold goes between two sections
  // as a character reference, so the text stays the same.
  void CopyCData() {
    std::size_t stop = xml_.find(u"]]>", i_);
    stop = stop == std::u16string_view::npos ? xml_.size() : stop;
    const bool empty = i_ + 9 == stop;
    i_ += 9;
    bool open = false;
    while (i_ < stop) {
      if (Holds(xml_[i_])) {
        if (!open) out_ += u"<![CDATA[";
        open = true;
        out_.push_back(xml_[i_++]);
        continue;
      }
      if (open) out_ += u"]]>";
      open = false;
      AppendReference(TakeCodePoint());
    }
    if (empty) out_ += u"<![CDATA[";
    if (open || empty) out_.append(xml_.substr(stop, std::min<std::size_t>(3, xml_.size() - stop)));
    i_ = std::min(stop + 3, xml_.size());
  }

  // An instruction has no references: a character it cannot hold fails the
  // writing rather than turn into another one.
  void CopyInstruction() {
    std::size_t stop = xml_.find(u"?>", i_);
    stop = stop == std::u16string_view::npos ? xml_.size() : stop + 2;
    for (std::size_t k = i_; k < stop; ++k)
      if (!Holds(xml_[k])) {
        i_ = k;
        Refuse("A processing instruction", TakeCodePoint());
      }
    out_.append(xml_.substr(i_, stop - i_));
    i_ = stop;
  }

  // A start or end tag: quoted attribute values are escaped; a name the
  // charset cannot hold fails, since it cannot be written any other way.
  void CopyTag() {
    char16_t quote = 0;
    while (i_ < xml_.size()) {
      char16_t c = xml_[i_];
      if (quote) {
        if (c == quote) {
          quote = 0;
        } else {
          CopyEscaping();
          continue;
        }
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (!Holds(c)) {
        Refuse("A name", TakeCodePoint());
      } else if (c == u'>') {
        out_.push_back(c);
        ++i_;
        return;
      }
      out_.push_back(c);
      ++i_;
    }
  }

  std::u16string_view xml_;
  const SingleByteCharset& charset_;
  std::u16string out_;
  std::size_t i_ = 0;
};

}  // namespace

std::u16string ReferenceUnencodableCharacters(std::u16string_view xml,
                                              const SingleByteCharset& charset) {
  return Referencer(xml, charset).Run();
}

}  // namespace quelvo
