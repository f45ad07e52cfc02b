#include "platform/xml_document/character_references.h"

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
        CopyThrough(u"]]>");
      } else if (StartsWith(u"<?")) {
        CopyThrough(u"?>");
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

  // One character of text or of an attribute value.
  void CopyEscaping() {
    char16_t c = xml_[i_];
    unsigned char byte;
    if (c < 0x80 || charset_.FromUnicode(c, byte)) {
      out_.push_back(c);
      ++i_;
      return;
    }
    char32_t code = c;
    if (IsHighSurrogate(c) && i_ + 1 < xml_.size() && IsLowSurrogate(xml_[i_ + 1])) {
      code = 0x10000 + ((c - 0xD800) << 10) + (xml_[i_ + 1] - 0xDC00);
      ++i_;
    }
    ++i_;
    out_ += u"&#";
    for (char ch : std::to_string(static_cast<unsigned long>(code))) out_.push_back(static_cast<char16_t>(ch));
    out_.push_back(u';');
  }

  // A start or end tag: names stay, quoted attribute values are escaped.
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
