/*
 * Signs every CFE of a submission envelope without rebuilding the envelope's text. Sign turns the
 * bytes into UTF-8 (or into one line when asked), fills the cover, and signs each CFE unit on
 * worker threads into its own result slot. It then gathers every insertion as an edit sorted by
 * position. TSignedEnvelope keeps the text and those edits and splices them together only when
 * Write or Text is called.
 */
#include "x509cert/cfe_envelope_signer.h"

#include <algorithm>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "x509cert/internal/cfe_facts.h"
#include "x509cert/internal/cfe_stamp.h"
#include "x509cert/internal/cfe_unit_signer.h"
#include "x509cert/internal/envelope_cover.h"
#include "x509cert/internal/envelope_frame.h"
#include "x509cert/internal/envelope_text.h"
#include "x509cert/internal/shared_text.h"

namespace quelvo {
namespace {

// The one-line form of the envelope, made before signing so that the
// signatures cover the text that is returned (as SignXmlEFact does).
std::string OneLineEnvelope(const std::string& text) {
  TMemoryStream stream(text);
  TElXMLDOMDocument document;
  try {
    document.LoadFromStream(stream, u"utf-8", true);
  } catch (const Exception& e) {
    // A parse failure is raised as EEnvelopeError, so callers get one error type for envelope
    // problems.
    throw EEnvelopeError("The envelope does not parse: " + e.Message());
  }
  TElXMLDOMElement* root = document.DocumentElement();
  if (!root) throw EEnvelopeError("The envelope has no document element");
  RemoveIndentationLineBreaks(root);
  // The re-serialised one-line text replaces the input, so the frame built later in Sign takes its
  // offsets from this text.
  return Utf16ToUtf8(OneLineWithoutDeclaration(SaveAsUtf8Text(document, xcmNone)));
}

}  // namespace

void TSignedEnvelope::Write(const std::function<void(std::string_view)>& sink) const {
  std::string_view text = text_;
  std::size_t from = 0;
  for (const TEnvelopeEdit& edit : edits_) {
    // The bytes between edits are handed on as views of text_, and an insertion (begin equal to
    // end) skips nothing. This depends on the edits being sorted and not overlapping.
    if (edit.begin > from) sink(text.substr(from, edit.begin - from));
    if (edit.head) sink(*edit.head);
    sink(edit.text);
    if (edit.tail) sink(*edit.tail);
    from = edit.end;
  }
  sink(text.substr(from));
}

std::string TSignedEnvelope::Text() const {
  std::size_t size = text_.size();
  // Each edit adds its head, text and tail and removes the range it replaces, so the final size is
  // exact and the output is allocated once.
  for (const TEnvelopeEdit& edit : edits_)
    size += (edit.head ? edit.head->size() : 0) + edit.text.size() + (edit.tail ? edit.tail->size() : 0) -
            (edit.end - edit.begin);
  std::string out;
  out.reserve(size);
  Write([&](std::string_view piece) { out.append(piece); });
  return out;
}

TCFEEnvelopeSigner::TCFEEnvelopeSigner(const TX509Certificate& certificate) : certificate_(certificate) {
  setup_.AssignKeyInfo(certificate, true, false);
}

TSignedEnvelope TCFEEnvelopeSigner::Sign(std::string bytes, const TEnvelopeSignOptions& options) const {
  if (!certificate_.cert || !certificate_.HasPrivateKey()) throw EEnvelopeError("Certificado no tiene clave privada");
  TSignedEnvelope signed_;
  signed_.text_ = EnvelopeTextAsUtf8(std::move(bytes));
  if (options.oneLine) signed_.text_ = OneLineEnvelope(signed_.text_);
  const std::string& text = signed_.text_;

  TEnvelopeFrame frame(text);
  std::vector<TEnvelopeEdit> edits = FillCover(frame, certificate_, options.allowOtherRut);

  const std::u16string stamp = TimestampText(UtcClock());
  TSharedTextPool shared;
  std::vector<TCFEUnitResult> results(frame.Units().size());
  // Each thread writes only its own slot in results, and one time stamp serves every CFE.
  RunOnThreads(results.size(), options.threads ? options.threads : DefaultThreads(),
               [&](std::size_t i) { results[i] = SignCFEUnit(frame, i, setup_, stamp, shared); });

  signed_.report_.reserve(results.size());
  for (TCFEUnitResult& result : results) {
    signed_.report_.push_back(std::move(result.entry));
    for (TEnvelopeEdit& edit : result.edits) edits.push_back(std::move(edit));
  }
  // Edits are ordered by their start offset. The sort is stable, so edits with equal starts keep
  // their gathered order: cover edits first, then each unit's edits in unit order.
  std::stable_sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
  signed_.edits_ = std::move(edits);
  return signed_;
}

TEnvelopeSigningResult SignEnvelope(const TX509Certificate& certificate, std::string bytes,
                                    const TEnvelopeSignOptions& options) {
  TSignedEnvelope signed_ = TCFEEnvelopeSigner(certificate).Sign(std::move(bytes), options);
  return {signed_.Text(), signed_.Report()};
}

}  // namespace quelvo
