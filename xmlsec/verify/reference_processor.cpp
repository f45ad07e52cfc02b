#include "xmlsec/verify/reference_processor.h"

#include <memory>
#include <optional>

#include "platform/base64.h"
#include "platform/crypto/digest.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/verify/base64_transform.h"
#include "xmlsec/verify/element_lookup.h"
#include "xmlsec/verify/node_set.h"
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
  if (!reference.hasUri) Unsupported("no URI: the data is not in the document");
  std::u16string_view uri = reference.uri;
  if (uri.empty()) return {&document, false, nullptr};
  if (uri[0] != u'#') Unsupported("URI outside the document is not fetched");
  std::u16string_view fragment = uri.substr(1);
  if (fragment == u"xpointer(/)") return {&document, true, nullptr};
  constexpr std::u16string_view kIdPointer = u"xpointer(id(";
  if (fragment.substr(0, kIdPointer.size()) == kIdPointer) {
    std::u16string_view rest = fragment.substr(kIdPointer.size());
    if (rest.size() < 4 || (rest[0] != u'\'' && rest[0] != u'"') || rest.substr(rest.size() - 3, 1) != rest.substr(0, 1) ||
        rest.substr(rest.size() - 2) != u"))")
      Unsupported("XPointer " + Utf16ToUtf8(fragment) + " is not supported");
    return {ElementById(rest.substr(1, rest.size() - 4), ids), true, nullptr};
  }
  if (fragment.substr(0, 8) == u"xpointer") Unsupported("XPointer " + Utf16ToUtf8(fragment) + " is not supported");
  return {ElementById(fragment, ids), false, nullptr};
}

// The data between transforms: nodes, nodes a canonicalisation writes out
// when the next transform or the digest needs them, or octets (what the
// Base64 transform decodes).
class TransformData {
 public:
  explicit TransformData(TElXMLReferenceNodeSet nodes) : nodes_(nodes) {}

  // The nodes; written data and octets are parsed again (safely, as any
  // input) into a document of their own.
  TElXMLReferenceNodeSet& Nodes() {
    if (written_) {
      octets_ = CanonicalizeNodeSet(nodes_, method_, prefixList_);
      written_ = false;
    }
    if (octets_) {
      TMemoryStream stream(std::move(*octets_));
      octets_.reset();
      auto reparsed = std::make_unique<TElXMLDOMDocument>();
      try {
        reparsed->LoadFromStream(stream);
      } catch (const EElXMLError& error) {
        // Decoded octets need not be XML.
        throw ReferenceFailure{TElXMLReferenceStatus::Unsupported,
                               std::string("the transformed data is no XML document: ") + error.what()};
      }
      reparsed_ = std::move(reparsed);
      nodes_ = {reparsed_.get(), true, nullptr};
    }
    return nodes_;
  }
  void Canonicalize(TElXMLCanonicalizationMethod method, const std::u16string& prefixList) {
    Nodes();
    written_ = true;
    method_ = method;
    prefixList_ = prefixList;
  }
  // Octets are decoded as they are; nodes give the text of their text nodes.
  void DecodeBase64Data() {
    std::string text;
    if (written_) text = CanonicalizeNodeSet(nodes_, method_, prefixList_);
    else if (octets_) text = std::move(*octets_);
    else text = NodeSetText(nodes_);
    written_ = false;
    octets_ = DecodeBase64(text);
    if (!octets_) throw ReferenceFailure{TElXMLReferenceStatus::Unsupported, "the base64 transform's input is not base64"};
  }
  // Nodes left at the end are written as Canonical XML 1.0; octets are
  // digested as they are.
  std::string Digest(DigestAlgorithm algorithm) {
    if (octets_) {
      IncrementalDigest digest(algorithm);
      digest.Update(*octets_);
      return digest.Final();
    }
    return DigestNodeSet(nodes_, method_, prefixList_, algorithm);
  }

 private:
  TElXMLReferenceNodeSet nodes_;
  bool written_ = false;
  std::optional<std::string> octets_;
  TElXMLCanonicalizationMethod method_ = xcmCanon;
  std::u16string prefixList_;
  std::unique_ptr<TElXMLDOMDocument> reparsed_;
};

}  // namespace

TElXMLReferenceResult ProcessReference(const TElXMLReferenceInfo& reference, TElXMLDOMDocument& document,
                                       TElXMLDOMElement* signature, const TElXMLIdIndex& ids) {
  TElXMLReferenceResult result;
  result.uri = reference.uri;
  try {
    std::optional<TElXMLDigestMethod> digestMethod = DigestMethodByUri(reference.digestMethod);
    std::optional<DigestAlgorithm> algorithm;
    if (digestMethod && *digestMethod != xdmMD5) algorithm = DigestAlgorithmOf(*digestMethod);
    if (!algorithm) Unsupported("unsupported digest method " + Utf16ToUtf8(reference.digestMethod));

    TElXMLReferenceNodeSet selected = Select(reference, document, ids);
    result.covered = selected.root;
    TransformData data(selected);
    for (const TElXMLTransformInfo& transform : reference.transforms) {
      if (transform.algorithm == kEnvelopedSignatureUri) {
        TElXMLReferenceNodeSet& nodes = data.Nodes();
        if (nodes.root->OwnerDocument() == &document) {
          nodes.excluded = signature;
          result.excluded = signature;
        }
        continue;
      }
      if (transform.algorithm == kBase64TransformUri) {
        data.DecodeBase64Data();
        continue;
      }
      std::optional<TElXMLCanonicalizationMethod> method = CanonicalizationMethodByUri(transform.algorithm);
      if (!method || *method == xcmMinCanon)
        Unsupported("unsupported transform " + Utf16ToUtf8(transform.algorithm));
      data.Canonicalize(*method, transform.prefixList);
    }
    if (data.Digest(*algorithm) == reference.digestValue) {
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
