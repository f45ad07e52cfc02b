// A submission envelope laid out for work on each CFE apart: its text, where
// its children stand, which of them hold a CFE, and the parse of one such
// child inside the document element's tags (so that it sees the namespaces
// in scope). Read-only once made: threads share it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "x509cert/internal/envelope_layout.h"
#include "x509cert/internal/envelope_text.h"

namespace quelvo {

class TEnvelopeFrame {
 public:
  // Raises EEnvelopeError when the first child of the document element is no
  // Caratula or no child holds a CFE.
  explicit TEnvelopeFrame(std::string_view text);

  std::string_view Text() const { return text_; }
  const TEnvelopeLayout& Layout() const { return layout_; }
  // Indices into Layout().children of the children that hold a CFE, in order.
  const std::vector<std::size_t>& Units() const { return units_; }
  const TEnvelopeElementSpan& Unit(std::size_t i) const { return layout_.children[units_[i]]; }

  // The `i`-th CFE child (from 0) parsed inside the document element; raises
  // EEnvelopeError "CFE i+1: reason (line N)".
  TParsedPiece ParseUnit(std::size_t i) const;
  // An offset into a parsed unit's text as an offset into the envelope.
  std::size_t EnvelopeOffset(const TParsedPiece& piece, std::size_t i, std::uint32_t at) const;

 private:
  std::string_view text_;
  TEnvelopeLayout layout_;
  std::vector<std::size_t> units_;
  std::u16string rootStartTag_, rootEndTag_;
  std::size_t rootStartTagLines_ = 0;  // line breaks inside the start tag
};

// Runs `work(i)` for every i below `count` on up to `threads` threads (the
// caller's among them). When work raises, the rest is skipped and the
// failure of the lowest i is raised again.
void RunOnThreads(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);
// One thread per core.
unsigned DefaultThreads();

}  // namespace quelvo
