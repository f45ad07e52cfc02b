/*
 * Signs the CFE of one envelope child apart from the others. The child is parsed into its own
 * document and its identity read for the report; then either the digest of an existing signature
 * is taken, or the CFE is stamped and signed. Nothing of the parsed piece is written back.
 * Instead, the inserted TmstFirma and Signature texts become edits at envelope offsets computed
 * through the frame, so the envelope's other bytes stay as they were. Signature texts are split so
 * that the parts common to one signer are pooled in TSharedTextPool.
 */
#include "x509cert/internal/cfe_unit_signer.h"

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "x509cert/internal/cfe_document_signer.h"
#include "x509cert/internal/cfe_facts.h"
#include "x509cert/internal/cfe_stamp.h"

namespace quelvo {
namespace {

// Null-safe; true only for a text node whose data is entirely XML white space.
bool IsBlankText(const TElXMLDOMNode* node) {
  return node && node->NodeType() == ntText && IsXmlBlankText(node->As<TElXMLDOMCharacterData>()->DataUtf8());
}

// The signature's text as an edit at `at`: what lies before the digest
// value and from KeyInfo on is the same in every signature of one signer,
// and shared.
TEnvelopeEdit SignatureEdit(std::size_t at, std::string text, TSharedTextPool& shared) {
  // A pure insertion: begin and end are both `at`.
  TEnvelopeEdit edit{at, at, nullptr, {}, nullptr};
  constexpr std::string_view kDigestStart = "<DigestValue>", kKeyInfo = "<KeyInfo";
  std::size_t head = text.find(kDigestStart);
  std::size_t tail = text.rfind(kKeyInfo);
  // Without both markers, in order, the whole text stays in edit.text and nothing is pooled.
  if (head == std::string::npos || tail == std::string::npos || tail < head) {
    edit.text = std::move(text);
    return edit;
  }
  // The head runs through "<DigestValue>" and the tail starts at the last "<KeyInfo", so edit.text
  // keeps only the middle that differs per CFE.
  head += kDigestStart.size();
  edit.head = shared.Share(std::string_view(text).substr(0, head));
  edit.tail = shared.Share(std::string_view(text).substr(tail));
  edit.text = text.substr(head, tail - head);
  return edit;
}

}  // namespace

TCFEUnitResult SignCFEUnit(const TEnvelopeFrame& frame, std::size_t i, const TSignatureSetup& setup,
                           const std::u16string& stamp, TSharedTextPool& shared) {
  // 1-based, for messages and the report entry.
  const int index = static_cast<int>(i + 1);
  TParsedPiece piece = frame.ParseUnit(i);
  // The unit is the first child element of the parsed piece's root.
  TElXMLDOMElement* cfe = CFEOfUnit(FirstChildElement(piece.Document().DocumentElement()));
  if (!cfe) throw EEnvelopeError("CFE " + std::to_string(index) + ": the CFE_Adenda holds no CFE");

  TCFEUnitResult result;
  TCFEReportEntry& entry = result.entry;
  TCFEIdentity identity = ReadCFEIdentity(cfe);
  entry.index = index;
  entry.tipo = identity.tipo;
  entry.serie = identity.serie;
  entry.nro = identity.nro;
  const std::string name = DescribeCFE(index, identity);

  // A CFE that already has its own Signature is neither stamped nor re-signed; its digest is
  // reported and no edits are returned.
  if (const TElXMLDOMElement* signature = OwnSignatureOf(cfe)) {
    entry.alreadySigned = true;
    entry.digestValue = FirstDigestValue(signature);
  } else {
    TElXMLDOMElement* type = FirstChildElement(cfe);
    if (!type) throw EEnvelopeError(name + ": the CFE has no document-type element (eTck, eFact, ...) to stamp");
    const std::u16string_view text(piece.Text());
    const TElXMLSourceSpan& typeSpan = piece.SpanOf(type);
    // Equals the span end for an empty element such as <eTck/>, which has no content position to
    // stamp into.
    const std::uint32_t typeContent = SpanContentBegin(typeSpan, text);
    if (typeContent == typeSpan.end)
      throw EEnvelopeError(name + ": the document-type element " + Utf16ToUtf8(type->TagName()) + " is empty");
    // The signature goes where the engine puts it: after the last child, but
    // before trailing white space.
    TElXMLDOMNode* last = cfe->LastChild();
    // Taken before signing, because afterwards the Signature is the CFE's last child; it matches
    // where SignCFEElement appends the Signature in the tree.
    std::uint32_t signatureAt = IsBlankText(last) ? piece.SpanOf(last).begin : SpanContentEnd(piece.SpanOf(cfe), text);

    // The stamp edit exists only when the tree had no TmstFirma. It precedes the signature edit,
    // which keeps the edits in text order.
    if (TElXMLDOMElement* added = StampSigningTime(piece.Document(), type, stamp)) {
      std::size_t at = frame.EnvelopeOffset(piece, i, typeContent);
      const std::u16string tag(added->TagName());
      result.edits.push_back({at, at, nullptr, Utf16ToUtf8(u"<" + tag + u">" + stamp + u"</" + tag + u">"), nullptr});
    }
    try {
      // Signing follows stamping, so the digest covers the TmstFirma element.
      TElXMLDOMElement* signature = SignCFEElement(setup, cfe);
      entry.digestValue = FirstDigestValue(signature);
      std::size_t at = frame.EnvelopeOffset(piece, i, signatureAt);
      result.edits.push_back(SignatureEdit(at, Utf16ToUtf8(signature->OuterXML()), shared));
    } catch (const Exception& e) {
      throw EEnvelopeError(name + ": " + e.Message());
    }
  }
  // The first six characters of the digest; substr gives fewer, or none, when the digest is
  // shorter or empty.
  entry.securityCode = entry.digestValue.substr(0, 6);
  return result;
}

}  // namespace quelvo
