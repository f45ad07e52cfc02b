#include "xmlsec/dom/xml_source_spans.h"

namespace quelvo {

void TElXMLSourceSpans::Grow() { blocks_.push_back(std::make_unique_for_overwrite<TElXMLSourceSpan[]>(kBlock)); }

void TElXMLSourceSpans::clear() {
  std::vector<std::unique_ptr<TElXMLSourceSpan[]>>().swap(blocks_);
  size_ = 0;
}

std::size_t TElXMLSourceSpans::Next(std::size_t i) const {
  // Descendants begin before the node ends, what follows at its end or after.
  const std::uint32_t end = (*this)[i].end;
  std::size_t low = i + 1, high = size_;
  if (low == high || (*this)[low].begin >= end) return low;  // a node without children: the usual case
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    if ((*this)[middle].begin < end)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

}  // namespace quelvo
