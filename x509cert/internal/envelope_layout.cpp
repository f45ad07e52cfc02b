/*
 * Finds where the document element and each of its direct children stand in UTF-8 text, with one
 * forward pass and a stack of open element names. Comments, CDATA sections and instructions are
 * skipped, and a document type declaration is refused. Only what following the tags needs is
 * checked: names that match and quotes that close. Attribute names, entities and characters are
 * left alone. Each error names the CFE child the scan was inside.
 */
#include "x509cert/internal/envelope_layout.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "x509cert/cfe_envelope_errors.h"
#include "x509cert/internal/cfe_facts.h"
#include "x509cert/internal/envelope_text.h"

namespace quelvo {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  TEnvelopeLayout Scan() {
    TEnvelopeLayout layout;
    SkipMisc(/*prolog=*/true);
    if (AtEnd() || text_[pos_] != '<') Fail("no document element");
    layout.root.begin = pos_;
    bool empty = StartTag(layout.root.qualifiedName);
    layout.rootStartTagEnd = pos_;
    if (empty) Fail("the document element is empty");
    open_.push_back(layout.root.qualifiedName);
    // Each turn jumps to the next '<'; the character data between tags is not looked at.
    while (!open_.empty()) {
      std::size_t lt = text_.find('<', pos_);
      if (lt == std::string_view::npos) Fail("the document element is not closed");
      pos_ = lt;
      // Comments, CDATA sections and instructions are passed whole, so a '<' inside them is not
      // taken for a tag.
      if (Skip("<!--", "-->") || Skip("<![CDATA[", "]]>") || Skip("<?", "?>")) continue;
      if (text_.compare(pos_, 2, "</") == 0) {
        std::size_t tagBegin = pos_;
        EndTag();
        open_.pop_back();
        // One open element left after the pop means a direct child has just closed, so its span
        // ends after this end tag.
        if (open_.size() == 1) layout.children.back().end = pos_;
        if (open_.empty()) layout.rootEndTagBegin = tagBegin;
        continue;
      }
      std::size_t begin = pos_;
      std::string_view name;
      bool childEmpty = StartTag(name);
      if (open_.size() == 1) {
        // An empty-element child is complete at once; any other child gets its end when its end
        // tag is met.
        layout.children.push_back({begin, childEmpty ? pos_ : 0, name});
        if (IsCFEUnitName(layout.children.back().LocalName())) ++units_;
      }
      if (!childEmpty) open_.push_back(name);
    }
    layout.root.end = pos_;
    SkipMisc(/*prolog=*/false);
    if (!AtEnd()) Fail("there is content after the document element");
    return layout;
  }

 private:
  // Names the CFE the scan was in, as the parser's errors do.
  [[noreturn]] void Fail(const std::string& what) const {
    // units_ was raised at the CFE child's start tag, so it is that child's number from 1: a
    // failure inside the third CFE reads "CFE 3: ...".
    std::string where = open_.size() >= 2 && units_ > 0 && IsCFEUnitName(LocalNameOf(open_[1]))
                            ? "CFE " + std::to_string(units_) + ": "
                            : "The envelope: ";
    throw EEnvelopeError(where + what + " (line " + std::to_string(LineAt(text_, pos_)) + ")");
  }

  // An end tag at the position, which must close the innermost open element.
  void EndTag() {
    std::size_t begin = pos_ + 2;
    std::size_t gt = text_.find('>', begin);
    std::size_t end = begin;
    while (end < text_.size() && !IsXmlBlank(text_[end]) && text_[end] != '>' && text_[end] != '<') ++end;
    std::size_t after = end;
    while (after < text_.size() && IsXmlBlank(text_[after])) ++after;
    // Only blanks may stand between the name and '>': "</a b>" fails because `after` stops at b.
    if (gt == std::string_view::npos || after != gt) Fail("an end tag is not closed");
    // Names are compared as written, prefix included, so </x:a> does not close <y:a>.
    if (text_.substr(begin, end - begin) != open_.back())
      Fail("the end tag </" + std::string(text_.substr(begin, end - begin)) + "> does not close <" +
           std::string(open_.back()) + ">");
    pos_ = gt + 1;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }

  // Skips from `open` to past `close` when the text at the position starts with `open`.
  bool Skip(std::string_view open, std::string_view close) {
    if (text_.compare(pos_, open.size(), open) != 0) return false;
    std::size_t found = text_.find(close, pos_ + open.size());
    if (found == std::string_view::npos) Fail("\"" + std::string(open) + "\" is not closed");
    pos_ = found + close.size();
    return true;
  }

  // White space, comments and instructions before or after the document element.
  void SkipMisc(bool prolog) {
    for (;;) {
      while (!AtEnd() && IsXmlBlank(text_[pos_])) ++pos_;
      if (AtEnd()) return;
      if (Skip("<!--", "-->") || Skip("<?", "?>")) continue;
      // After the document element a DOCTYPE is not matched here, and Scan then fails on content
      // after the element.
      if (prolog && text_.compare(pos_, 9, "<!DOCTYPE") == 0)
        throw EEnvelopeError("An envelope with a document type declaration is not signed: each CFE is checked "
                             "on its own, without it");
      return;
    }
  }

  // A start tag at the position; leaves the position after it. True for an
  // empty-element tag.
  bool StartTag(std::string_view& name) {
    std::size_t begin = ++pos_;
    while (!AtEnd() && !IsXmlBlank(text_[pos_]) && text_[pos_] != '>' && text_[pos_] != '/') ++pos_;
    name = text_.substr(begin, pos_ - begin);
    if (name.empty()) Fail("a tag has no name");
    for (;;) {
      while (!AtEnd() && IsXmlBlank(text_[pos_])) ++pos_;
      if (AtEnd()) Fail("a start tag is not closed");
      if (text_[pos_] == '>') {
        ++pos_;
        return false;
      }
      if (text_.compare(pos_, 2, "/>") == 0) {
        pos_ += 2;
        return true;
      }
      // Attributes are not parsed: the scan jumps to the next quote and then to its match. In <a
      // x="1>2"> the '>' inside the value is passed over, while a '<' or '>' before any quote
      // fails.
      std::size_t quote = text_.find_first_of("\"'<>", pos_);
      if (quote == std::string_view::npos || text_[quote] == '<' || text_[quote] == '>')
        Fail("an attribute has no quoted value");
      std::size_t close = text_.find(text_[quote], quote + 1);
      if (close == std::string_view::npos) Fail("an attribute value is not closed");
      pos_ = close + 1;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> open_;  // names of the open elements, the document element first
  std::size_t units_ = 0;               // children of the document element that hold a CFE, so far
};

}  // namespace

TEnvelopeLayout ScanEnvelopeLayout(std::string_view text) { return Scanner(text).Scan(); }

}  // namespace quelvo
