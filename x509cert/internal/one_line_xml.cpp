#include "x509cert/internal/one_line_xml.h"

#include <algorithm>

namespace quelvo {
namespace {

bool IsLineBreakOrTab(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }

std::u16string_view ReferenceFor(char16_t c) {
  return c == u'\t' ? u"&#9;" : c == u'\n' ? u"&#10;" : u"&#13;";
}

class OneLineWriter {
 public:
  OneLineWriter(std::u16string_view xml, ContentLineBreaks content) : in_(xml), content_(content) {
    out_.reserve(xml.size());
  }

  std::u16string Run() {
    while (pos_ < in_.size()) {
      if (in_[pos_] != u'<') {
        CharacterData();
      } else if (StartsWith(u"<!--")) {
        Comment();
      } else if (StartsWith(u"<![CDATA[")) {
        CData();
      } else if (StartsWith(u"<?")) {
        ProcessingInstruction();
      } else if (StartsWith(u"<!")) {
        DocumentType();
      } else {
        Tag();
      }
    }
    return std::move(out_);
  }

 private:
  bool StartsWith(std::u16string_view prefix) const { return in_.substr(pos_).starts_with(prefix); }
  bool Referencing() const { return content_ == ContentLineBreaks::kReference; }

  // Where `text` is found from the current position on, and past it; the
  // end of the input when it is not.
  std::size_t Before(std::u16string_view text) const { return std::min(in_.find(text, pos_), in_.size()); }
  std::size_t Past(std::u16string_view text) const {
    std::size_t at = in_.find(text, pos_);
    return at == std::u16string_view::npos ? in_.size() : at + text.size();
  }

  // Copies what comes before `stop` up to the next tab or line break, which
  // is then the current character (unless `stop` is reached).
  void CopyRun(std::size_t stop) {
    std::size_t end = pos_;
    while (end < stop && !IsLineBreakOrTab(in_[end])) ++end;
    out_.append(in_.substr(pos_, end - pos_));
    pos_ = end;
  }

  void CharacterData() {
    const std::size_t stop = Before(u"<");
    for (CopyRun(stop); pos_ < stop; CopyRun(stop)) {
      if (Referencing() && depth_ > 0) out_ += ReferenceFor(in_[pos_]);
      ++pos_;
    }
  }

  // Copies up to and including `end`, deleting tabs and line breaks.
  void CopyDeleting(std::u16string_view end) {
    const std::size_t stop = Past(end);
    for (CopyRun(stop); pos_ < stop; CopyRun(stop)) ++pos_;
  }

  void Comment() { CopyDeleting(u"-->"); }

  void CData() {
    if (!Referencing() || depth_ == 0) {
      CopyDeleting(u"]]>");
      return;
    }
    const std::size_t stop = Past(u"]]>");
    for (CopyRun(stop); pos_ < stop; CopyRun(stop)) {
      out_ += u"]]>";
      out_ += ReferenceFor(in_[pos_++]);
      out_ += u"<![CDATA[";
    }
  }

  void ProcessingInstruction() {
    bool declaration = StartsWith(u"<?xml") && pos_ + 5 < in_.size() &&
                       (in_[pos_ + 5] <= u' ' || in_[pos_ + 5] == u'?');
    if (declaration) {
      Markup(false);
      return;
    }
    if (!Referencing()) {
      CopyDeleting(u"?>");
      return;
    }
    const std::size_t stop = Past(u"?>");
    out_.append(in_.substr(pos_, stop - pos_));
    pos_ = stop;
  }

  void DocumentType() { Markup(true); }

  void Tag() {
    bool end_tag = StartsWith(u"</");
    bool empty = Markup(false);
    if (end_tag) --depth_;
    else if (!empty) ++depth_;
  }

  // A tag, declaration or document type up to its closing ">" (outside
  // quotes and, for a document type, outside its internal subset). Returns
  // whether it ended with "/>".
  bool Markup(bool subset_allowed) {
    char16_t quote = 0;
    int brackets = 0;
    char16_t previous = 0;
    while (pos_ < in_.size()) {
      char16_t c = in_[pos_];
      if (quote) {
        if (c == quote) quote = 0;
        if (IsLineBreakOrTab(c)) {
          if (Referencing() && brackets == 0) out_ += ReferenceFor(c);
        } else {
          out_ += c;
        }
        ++pos_;
        continue;
      }
      if (IsLineBreakOrTab(c)) {
        while (pos_ < in_.size() && IsLineBreakOrTab(in_[pos_])) ++pos_;
        char16_t next = pos_ < in_.size() ? in_[pos_] : 0;
        if (!out_.empty() && NeedsSeparator(out_.back(), next)) out_ += u' ';
        continue;
      }
      out_ += c;
      ++pos_;
      if (c == u'"' || c == u'\'') quote = c;
      else if (subset_allowed && c == u'[') ++brackets;
      else if (subset_allowed && c == u']') --brackets;
      else if (c == u'>' && brackets <= 0) return previous == u'/';
      previous = c;
    }
    return false;
  }

  // Whether deleting the white space between `before` and `after` would
  // join two tokens.
  static bool NeedsSeparator(char16_t before, char16_t after) {
    auto is_boundary = [](char16_t c) {
      return c == 0 || c == u' ' || c == u'<' || c == u'>' || c == u'=' || c == u'/' || c == u'?' ||
             c == u'[' || c == u']';
    };
    return !is_boundary(before) && !is_boundary(after);
  }

  std::u16string_view in_;
  ContentLineBreaks content_;
  std::u16string out_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::u16string OneLineXml(std::u16string_view xml, ContentLineBreaks content) {
  return OneLineWriter(xml, content).Run();
}

}  // namespace quelvo
