// The document's and the node's own writing operations, over the writers.
#include <memory>
#include <string>

#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/writer/xml_document_text.h"
#include "xmlsec/writer/xml_node_writer.h"

namespace quelvo {
namespace {

// Points a caller's codec at the stream for one save and back afterwards.
class StreamLease {
 public:
  // Remembers the codec's current stream so the destructor can put it back, even when writing
  // throws.
  StreamLease(TElXMLCodec& codec, TStream& stream) : codec_(codec), previous_(codec.Stream()) {
    codec.SetStream(&stream);
  }
  ~StreamLease() { codec_.SetStream(previous_); }
  // Copying is disabled, so the stream is restored exactly once.
  StreamLease(const StreamLease&) = delete;
  StreamLease& operator=(const StreamLease&) = delete;

 private:
  TElXMLCodec& codec_;
  TStream* previous_;
};

}  // namespace

// Defaults to no canonicalization and UTF-8.
void TElXMLDOMDocument::SaveToStream(TStream& stream) { SaveToStream(stream, xcmNone, u""); }

void TElXMLDOMDocument::SaveToStream(TStream& stream, TElXMLCanonicalizationMethod method,
                                     const std::u16string& charset) {
  std::unique_ptr<TElXMLCodec> codec =
      charset.empty() ? std::make_unique<TElXMLUTF8Codec>() : TElXMLCodec::GetCodec(charset);
  codec->SetStream(&stream);
  WriteDocument(*this, *codec, method);
}

void TElXMLDOMDocument::SaveToStream(TStream& stream, TElXMLCanonicalizationMethod method,
                                     TElXMLCodec* encoding) {
  std::unique_ptr<TElXMLCodec> own;
  // Without a caller's codec, a temporary UTF-8 codec is used; a caller's codec gets its previous
  // stream back through the lease.
  if (!encoding) {
    own = std::make_unique<TElXMLUTF8Codec>();
    encoding = own.get();
  }
  StreamLease lease(*encoding, stream);
  WriteDocument(*this, *encoding, method);
}

std::u16string TElXMLDOMNode::OuterXML() const {
  TElXMLOutput out;
  // Writes this node's subtree without canonicalization into memory and returns the text as
  // UTF-16.
  TElXMLNodeWriter(out, xcmNone, OwnerDocument()).WriteTree(this);
  return out.Text().Utf16();
}

std::u16string TElXMLDOMNode::GetOuterXMLCanonical(TElXMLCanonicalizationMethod method,
                                                   const std::u16string& inclNSPrefixList,
                                                   const TElXMLDOMNode* referenceNode) const {
  return CanonicalSubtree(*this, method, inclNSPrefixList, referenceNode, nullptr);
}

}  // namespace quelvo
