// A signature's references: what is digested, how, and the digest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/signature_types.h"
#include "xmlsec/signature/transforms.h"

namespace quelvo {

class TElXMLReference {
 public:
  TElXMLDigestMethod DigestMethod() const { return digest_method_; }
  void SetDigestMethod(TElXMLDigestMethod method) { digest_method_ = method; }

  const std::u16string& ID() const { return id_; }
  void SetID(std::u16string id) { id_ = std::move(id); }
  const std::u16string& RefType() const { return ref_type_; }
  void SetRefType(std::u16string type) { ref_type_ = std::move(type); }

  // Assigning the URI, even an empty one, makes the reference write it.
  const std::u16string& URI() const { return uri_; }
  void SetURI(std::u16string uri) {
    uri_ = std::move(uri);
    has_uri_ = true;
  }
  bool HasURI() const { return has_uri_; }

  // The data: a node of a document, or bytes.
  TElXMLDOMNode* URINode() const { return uri_node_; }
  void SetURINode(TElXMLDOMNode* node) { uri_node_ = node; }
  const std::string& URIData() const { return uri_data_; }
  void SetURIData(std::string data) {
    uri_data_ = std::move(data);
    has_uri_data_ = true;
  }

  TElXMLTransformChain& TransformChain() { return transform_chain_; }
  const TElXMLTransformChain& TransformChain() const { return transform_chain_; }

  const std::string& DigestValue() const { return digest_value_; }
  void SetDigestValue(std::string value) { digest_value_ = std::move(value); }

  // Runs the transforms on the data and digests the result.
  void UpdateDigestValue();
  // True when the reference has data of its own to digest.
  bool HasData() const { return uri_node_ || has_uri_data_; }

 private:
  TElXMLDigestMethod digest_method_ = xdmSHA1;
  std::string digest_value_;
  std::u16string id_;
  std::u16string ref_type_;
  std::u16string uri_;
  std::string uri_data_;
  TElXMLDOMNode* uri_node_ = nullptr;
  TElXMLTransformChain transform_chain_;
  bool has_uri_ = false;
  bool has_uri_data_ = false;
};

// References in order; the list owns them.
class TElXMLReferenceList {
 public:
  std::int32_t Add(std::unique_ptr<TElXMLReference> reference);
  void Insert(std::int32_t index, std::unique_ptr<TElXMLReference> reference);
  void Delete(std::int32_t index);
  void Clear() { references_.clear(); }
  std::int32_t IndexOf(const TElXMLReference* reference) const;
  TElXMLReference* Reference(std::int32_t index) const { return references_.at(index).get(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(references_.size()); }

 private:
  std::vector<std::unique_ptr<TElXMLReference>> references_;
};

}  // namespace quelvo
