// The parts of a SOAP envelope as the message model sees them: the envelope
// with its version, the optional Header with its blocks and the optional Body
// with its entries. They point into the engine document; they own no nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

enum TElXMLSOAPVersion : std::uint8_t { svSOAP11 = 0, svSOAP12 = 1 };

class TElXMLSOAPHeader {
 public:
  // Every child element of `element` is a header block.
  explicit TElXMLSOAPHeader(TElXMLDOMElement* element);

  TElXMLDOMElement* XMLElement() const { return element_; }
  const std::vector<TElXMLDOMElement*>& Blocks() const { return blocks_; }
  // Appends `block` to the Header element and to the block list.
  void AppendBlock(TElXMLDOMElement* block);

 private:
  TElXMLDOMElement* element_;
  std::vector<TElXMLDOMElement*> blocks_;
};

class TElXMLSOAPBody {
 public:
  // Every child element of `element` is an entry.
  explicit TElXMLSOAPBody(TElXMLDOMElement* element);

  TElXMLDOMElement* XMLElement() const { return element_; }
  const std::vector<TElXMLDOMElement*>& Entries() const { return entries_; }

 private:
  TElXMLDOMElement* element_;
  std::vector<TElXMLDOMElement*> entries_;
};

class TElXMLSOAPEnvelope {
 public:
  // Takes the first child elements named Header and Body (letter case
  // aside) in the envelope's namespace.
  TElXMLSOAPEnvelope(TElXMLDOMElement* element, TElXMLSOAPVersion version);

  TElXMLDOMElement* XMLElement() const { return element_; }
  TElXMLSOAPVersion Version() const { return version_; }
  const std::u16string& NamespaceURI() const { return element_->NamespaceURI(); }
  TElXMLSOAPHeader* Header() const { return header_.get(); }
  TElXMLSOAPBody* Body() const { return body_.get(); }

  // The Header, made when there is none: an element of the envelope's
  // namespace placed just before the Body (at the end without Body), which
  // takes the prefix the envelope binds to that namespace.
  TElXMLSOAPHeader& EnsureHeader();

 private:
  TElXMLDOMElement* element_;
  TElXMLSOAPVersion version_;
  std::unique_ptr<TElXMLSOAPHeader> header_;
  std::unique_ptr<TElXMLSOAPBody> body_;
};

}  // namespace quelvo
