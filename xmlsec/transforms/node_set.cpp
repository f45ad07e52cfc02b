/*
 * Writes the canonical form of a node set to a stream, which CanonicalizeNodeSet collects in
 * memory and DigestNodeSet hashes as it goes, so both use the same writer path. A set rooted at
 * the document or at its element goes straight to a node writer. A deeper subtree goes through
 * WriteCanonicalSubtree, which gets the prefix list only for exclusive methods.
 */
#include "xmlsec/transforms/node_set.h"

#include "platform/stream.h"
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

}  // namespace

void WriteCanonicalNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                           std::u16string_view prefixList, TStream& stream) {
  // For example, xcmExclCanonComment on a set without comments becomes xcmExclCanon, while a
  // method with no comment variant passes through unchanged.
  if (!nodes.comments) method = WithoutComments(method);
  // Excluding the root leaves the set empty, and returning before the codec is made writes no
  // octets at all.
  if (nodes.excluded == nodes.root) return;
  // The octets go out as the writer spills them, so a large document is
  // never held whole as text.
  TElXMLUTF8Codec codec(&stream);
  codec.SetWritesFEFFAndFFFE(true);
  TElXMLOutput out(&codec);

  TElXMLDOMDocument* document = nodes.root->OwnerDocument();
  TElXMLDOMNode* parent = nodes.root->ParentNode();
  if (nodes.root->NodeType() == ntDocument || (parent && parent->NodeType() == ntDocument)) {
    // Nothing is inherited from above the document element.
    TElXMLNodeWriter writer(out, method, document);
    if (IsExclusiveMethod(method)) writer.SetExclusive(prefixList);
    writer.Exclude(nodes.excluded);
    if (nodes.root == document) writer.WriteDocumentChildren(document);
    else writer.WriteTree(nodes.root);
  } else {
    WriteCanonicalSubtree(out, *nodes.root, method,
                          IsExclusiveMethod(method) ? std::u16string(prefixList) : std::u16string(), nullptr,
                          nodes.excluded);
  }
  out.Finish();
}

std::string CanonicalizeNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                                std::u16string_view prefixList) {
  TMemoryStream stream;
  WriteCanonicalNodeSet(nodes, method, prefixList, stream);
  return stream.TakeData();
}

std::string DigestNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                          std::u16string_view prefixList, DigestAlgorithm algorithm) {
  IncrementalDigest digest(algorithm);
  TDigestStream stream(digest);
  WriteCanonicalNodeSet(nodes, method, prefixList, stream);
  return digest.Final();
}

}  // namespace quelvo
