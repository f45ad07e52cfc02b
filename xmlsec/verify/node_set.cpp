#include "xmlsec/verify/node_set.h"

#include <memory>

#include "platform/unicode.h"
#include "xmlsec/signature/transforms.h"
#include "xmlsec/verify/element_lookup.h"
#include "xmlsec/writer/xml_document_text.h"
#include "xmlsec/writer/xml_node_writer.h"

namespace quelvo {
namespace {

TElXMLCanonicalizationMethod WithoutComments(TElXMLCanonicalizationMethod method) {
  switch (method) {
    case xcmCanonComment: return xcmCanon;
    case xcmExclCanonComment: return xcmExclCanon;
    case xcmCanonComment_v1_1: return xcmCanon_v1_1;
    default: return method;
  }
}

// Takes the writer's output as it spills and hashes its UTF-8 form, so a
// large document is never held whole as text.
class DigestSink : public TElXMLCodec {
 public:
  explicit DigestSink(IncrementalDigest& digest) : digest_(digest) {}

  std::u16string Name() const override { return u"utf-8"; }
  DecodeResult DecodeBlock(const unsigned char*, std::size_t, bool, std::uint32_t, char16_t*, std::uint32_t*,
                           std::size_t) override {
    return {0, 0};  // writes only
  }
  void WriteString(std::u16string_view text) override {
    if (held_) {
      std::u16string joined(1, held_);
      joined.append(text);
      held_ = 0;
      WriteString(joined);
      return;
    }
    // A surrogate pair split between two spills is joined first.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
      held_ = text.back();
      text.remove_suffix(1);
    }
    digest_.Update(Utf16ToUtf8(text));
  }
  void Flush() override {
    if (held_) digest_.Update(Utf16ToUtf8(std::u16string_view(&held_, 1)));
    held_ = 0;
  }

 protected:
  void Encode(std::u16string_view text, std::string& out) override { out += Utf16ToUtf8(text); }

 private:
  IncrementalDigest& digest_;
  char16_t held_ = 0;
};

void WriteNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                  std::u16string_view prefixList, TElXMLOutput& out) {
  if (!nodes.comments) method = WithoutComments(method);
  if (nodes.excluded == nodes.root) return;
  // The excluded subtree (the enveloped signature) is left out by the
  // writer; the tree is not touched.

  TElXMLDOMDocument* document = nodes.root->OwnerDocument();
  TElXMLDOMNode* parent = nodes.root->ParentNode();
  if (nodes.root->NodeType() == ntDocument || (parent && parent->NodeType() == ntDocument)) {
    // Nothing is inherited from above the document element; a document
    // element alone leaves the document's comments and instructions out.
    TElXMLNodeWriter writer(out, method, document);
    if (IsExclusiveMethod(method)) writer.SetExclusive(prefixList);
    writer.Exclude(nodes.excluded);
    if (nodes.root == document) writer.WriteDocumentChildren(document);
    else writer.WriteTree(nodes.root);
    return;
  }
  out.Text() = CanonicalSubtree(*nodes.root, method,
                                IsExclusiveMethod(method) ? std::u16string(prefixList) : std::u16string(),
                                nullptr, nodes.excluded);
}

}  // namespace

std::string CanonicalizeNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                                std::u16string_view prefixList) {
  TElXMLOutput out;
  WriteNodeSet(nodes, method, prefixList, out);
  return Utf16ToUtf8(out.Text());
}

std::string DigestNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                          std::u16string_view prefixList, DigestAlgorithm algorithm) {
  IncrementalDigest digest(algorithm);
  DigestSink sink(digest);
  TElXMLOutput out(&sink);
  WriteNodeSet(nodes, method, prefixList, out);
  out.Finish();
  return digest.Final();
}

}  // namespace quelvo
