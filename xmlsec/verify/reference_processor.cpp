/*
 * Checks one Reference against the document. Select turns its URI into a node set, the pipeline
 * applies its transforms in order and digests the result, and the digest is compared with the
 * decoded DigestValue. Failures of selection, algorithm or transform are thrown as
 * ReferenceFailure and caught at the end of ProcessReference. They therefore become a status and a
 * problem text on the result instead of an exception.
 */
#include "xmlsec/verify/reference_processor.h"

#include <optional>

#include "platform/crypto/digest.h"
#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/transforms/reference_pipeline.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

struct ReferenceFailure {
  TElXMLReferenceStatus status;
  std::string problem;
};

[[noreturn]] void Unsupported(const std::string& what) { throw ReferenceFailure{TElXMLReferenceStatus::Unsupported, what}; }

TElXMLDOMElement* ElementById(std::u16string_view id, const TElXMLIdIndex& ids) {
  if (TElXMLDOMElement* element = ids.Find(id)) return element;
  std::string name = "\"" + Utf16ToUtf8(id) + "\"";
  throw ReferenceFailure{TElXMLReferenceStatus::Unresolved,
                         ids.IsAmbiguous(id) ? "id " + name + " is not unique" : "no element with id " + name};
}

// "" and "#id" select without comments; "#xpointer(/)" and
// "#xpointer(id('id'))" with them.
TElXMLReferenceNodeSet Select(const TElXMLReferenceInfo& reference, TElXMLDOMDocument& document,
                              const TElXMLIdIndex& ids) {
  // An absent URI differs from URI="": ReadReference records which it is, and only the empty
  // string selects the whole document.
  if (!reference.hasUri) Unsupported("no URI: the data is not in the document");
  std::u16string_view uri = reference.uri;
  if (uri.empty()) return {&document, false, nullptr};
  if (uri[0] != u'#') Unsupported("URI outside the document is not fetched");
  std::u16string_view fragment = uri.substr(1);
  if (fragment == u"xpointer(/)") return {&document, true, nullptr};
  constexpr std::u16string_view kIdPointer = u"xpointer(id(";
  if (fragment.substr(0, kIdPointer.size()) == kIdPointer) {
    std::u16string_view rest = fragment.substr(kIdPointer.size());
    // For "xpointer(id('abc'))", rest is "'abc'))", which is 7 characters. Its opening quote
    // matches rest[4], its tail is "))", and the id taken is rest.substr(1, 3) = "abc". Either
    // kind of quote works, but both ends must match.
    if (rest.size() < 4 || (rest[0] != u'\'' && rest[0] != u'"') || rest.substr(rest.size() - 3, 1) != rest.substr(0, 1) ||
        rest.substr(rest.size() - 2) != u"))")
      Unsupported("XPointer " + Utf16ToUtf8(fragment) + " is not supported");
    return {ElementById(rest.substr(1, rest.size() - 4), ids), true, nullptr};
  }
  // Any other XPointer form is refused rather than looked up as an id.
  if (fragment.substr(0, 8) == u"xpointer") Unsupported("XPointer " + Utf16ToUtf8(fragment) + " is not supported");
  return {ElementById(fragment, ids), false, nullptr};
}

}  // namespace

TElXMLReferenceResult ProcessReference(const TElXMLReferenceInfo& reference, TElXMLDOMDocument& document,
                                       TElXMLDOMElement* signature, const TElXMLIdIndex& ids) {
  TElXMLReferenceResult result;
  result.uri = reference.uri;
  try {
    std::optional<TElXMLDigestMethod> digestMethod = DigestMethodByUri(reference.digestMethod);
    std::optional<DigestAlgorithm> algorithm;
    // MD5 is refused even though its URI is known.
    if (digestMethod && *digestMethod != xdmMD5) algorithm = DigestAlgorithmOf(*digestMethod);
    if (!algorithm) Unsupported("unsupported digest method " + Utf16ToUtf8(reference.digestMethod));

    TElXMLReferenceNodeSet selected = Select(reference, document, ids);
    // Set before the transforms run, so a later failure still reports which node was selected.
    result.covered = selected.root;
    TElXMLReferencePipeline pipeline(selected, signature);
    try {
      for (const TElXMLTransformInfo& transform : reference.transforms)
        pipeline.Apply(transform.algorithm, transform.prefixList);
    } catch (const EElXMLTransformError& error) {
      // A transform error becomes Unsupported, which stops the loop at the first failing transform
      // and skips the digest.
      Unsupported(error.Message());
    }
    result.excluded = pipeline.Excluded();
    // digestValue is already base64-decoded, so the raw digest bytes are compared.
    if (pipeline.Digest(*algorithm) == reference.digestValue) {
      result.status = TElXMLReferenceStatus::Valid;
    } else {
      result.status = TElXMLReferenceStatus::DigestMismatch;
      result.problem = "digest mismatch";
    }
  } catch (const ReferenceFailure& failure) {
    result.status = failure.status;
    result.problem = failure.problem;
  }
  return result;
}

}  // namespace quelvo
