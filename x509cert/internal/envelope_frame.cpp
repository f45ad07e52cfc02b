/*
 * Lays a submission envelope out for work on each CFE apart. The constructor scans it, requires a
 * leading Caratula, records which children hold a CFE and keeps the document element's start and
 * end tags in UTF-16. ParseUnit wraps one CFE child in those tags so that it parses with its
 * namespaces in scope, and EnvelopeOffset maps a place in that parse back to a byte of the
 * envelope. RunOnThreads hands out indices from one shared counter.
 */
#include "x509cert/internal/envelope_frame.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "platform/unicode.h"
#include "x509cert/cfe_envelope_errors.h"
#include "x509cert/internal/cfe_facts.h"

namespace quelvo {

TEnvelopeFrame::TEnvelopeFrame(std::string_view text) : text_(text), layout_(ScanEnvelopeLayout(text)) {
  if (layout_.children.empty() || layout_.children[0].LocalName() != "Caratula")
    throw EEnvelopeError("The document is no submission envelope: the first element in " +
                         std::string(layout_.root.qualifiedName) + " is not a Caratula");
  for (std::size_t i = 0; i < layout_.children.size(); ++i)
    if (IsCFEUnitName(layout_.children[i].LocalName())) units_.push_back(i);
  if (units_.empty()) throw EEnvelopeError("The envelope holds no CFE");
  std::string_view startTag = text_.substr(layout_.root.begin, layout_.rootStartTagEnd - layout_.root.begin);
  rootStartTag_ = Utf8ToUtf16(startTag);
  rootEndTag_ = u"</" + Utf8ToUtf16(layout_.root.qualifiedName) + u">";
  rootStartTagLines_ = static_cast<std::size_t>(std::count(startTag.begin(), startTag.end(), '\n'));
}

TParsedPiece TEnvelopeFrame::ParseUnit(std::size_t i) const {
  const TEnvelopeElementSpan& unit = Unit(i);
  std::u16string text;
  text.reserve(rootStartTag_.size() + (unit.end - unit.begin) + rootEndTag_.size());
  text += rootStartTag_;
  text += Utf8ToUtf16(text_.substr(unit.begin, unit.end - unit.begin));
  text += rootEndTag_;
  return TParsedPiece(std::move(text), "CFE " + std::to_string(i + 1),
                      [&] { return LineAt(text_, unit.begin) - rootStartTagLines_; });
}

// `at` counts UTF-16 units and must lie at or past the copied start tag. The units between the tag
// and `at` are measured in UTF-8 bytes: with unit.begin 500, a 40-unit tag and "aé" before at=42,
// the result is 503.
std::size_t TEnvelopeFrame::EnvelopeOffset(const TParsedPiece& piece, std::size_t i, std::uint32_t at) const {
  std::size_t prefix = rootStartTag_.size();
  return Unit(i).begin + Utf8Length(std::u16string_view(piece.Text()).substr(prefix, at - prefix));
}

void RunOnThreads(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> failures(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto loop = [&] {
    for (std::size_t i; !failed && (i = next++) < count;) {
      try {
        work(i);
      } catch (...) {
        failures[i] = std::current_exception();
        failed = true;
      }
    }
  };
  // At least one thread and at most one per index: count 3 with 8 threads runs 3, and count 0 runs
  // only the caller's loop.
  threads = static_cast<unsigned>(std::clamp<std::size_t>(count, 1, std::max(1u, threads)));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(loop);
  loop();
  for (std::thread& thread : pool) thread.join();
  // Indices are taken in rising order, so the first slot set is the lowest index that failed.
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

// hardware_concurrency may report 0, which becomes 1.
unsigned DefaultThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace quelvo
