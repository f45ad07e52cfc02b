// A WS-Security header block (wsse:Security) and the binary security tokens
// it carries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

// A BinarySecurityToken: base64 text with its value and encoding types.
class TElXMLWSSEBinarySecurityToken {
 public:
  std::u16string ValueType;
  std::u16string EncodingType;
  std::u16string ID;
  std::u16string Text;  // the base64 text, as written or read

  TElXMLDOMElement* XMLElement() const { return element_; }
  // Takes the attributes and text of a token element of a loaded message.
  void LoadFromXML(TElXMLDOMElement* element);
  // Builds the token element (ValueType, EncodingType, then the id) and
  // appends it to `parent`, where it takes the prefix bound to WS-Security.
  void SaveToXML(TElXMLDOMElement* parent);

 private:
  TElXMLDOMElement* element_ = nullptr;
};

class TElXMLWSSESecurity {
 public:
  // A Security block of a loaded message, with the tokens in it.
  static std::unique_ptr<TElXMLWSSESecurity> Load(TElXMLDOMElement* element);
  // A new, empty Security element, not yet in the document.
  static std::unique_ptr<TElXMLWSSESecurity> Create(TElXMLDOMDocument* document);

  TElXMLDOMElement* XMLElement() const { return element_; }
  std::int32_t TokenCount() const { return static_cast<std::int32_t>(tokens_.size()); }
  TElXMLWSSEBinarySecurityToken* Token(std::int32_t index) const { return tokens_.at(index).get(); }
  // Writes the token at the end of the block and keeps it.
  TElXMLWSSEBinarySecurityToken* AddToken(std::unique_ptr<TElXMLWSSEBinarySecurityToken> token);

 private:
  explicit TElXMLWSSESecurity(TElXMLDOMElement* element) : element_(element) {}

  TElXMLDOMElement* element_;
  std::vector<std::unique_ptr<TElXMLWSSEBinarySecurityToken>> tokens_;
};

}  // namespace quelvo
