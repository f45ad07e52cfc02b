/*
 * Holds a SOAP envelope read from a caller's DOM document, together with its wsse:Security header
 * blocks and the signature handlers attached to it. LoadFromXML clears everything first. It then
 * checks that the root is an Envelope in the SOAP 1.1 namespace or a SOAP 1.2 one, wraps that root
 * and loads each Security block found in the header. AddSecurity and AddSignature need a loaded
 * message. A handler points back at the message, and Clear or the handler's destructor (through
 * Forget) breaks that link from whichever side goes first.
 */
#include "xmlsec/soap/soap_message.h"

#include <vector>

#include "xmlsec/soap/soap_namespaces.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

TElXMLSOAPMessage::~TElXMLSOAPMessage() { Clear(); }

// Handlers are reset and unhooked before the lists are dropped, so a handler that outlives the
// message has a null message_ and does not call Forget from its destructor.
void TElXMLSOAPMessage::Clear() {
  for (TElXMLSOAPCustomSignatureHandler* handler : handlers_) {
    handler->Reset();
    handler->message_ = nullptr;
  }
  handlers_.clear();
  owned_handlers_.clear();
  securities_.clear();
  envelope_.reset();
  document_ = nullptr;
}

void TElXMLSOAPMessage::LoadFromXML(TElXMLDOMDocument* document) {
  // Clearing first means a load that throws leaves an empty message rather than the previous one.
  Clear();
  if (!document) throw EElXMLSOAPError("No XML document available.");
  TElXMLDOMElement* root = document->DocumentElement();
  if (!root) throw EElXMLSOAPError("No XML element available.");
  if (root->LocalName() != u"Envelope") throw EElXMLSOAPError("Invalid XML element.");
  TElXMLSOAPVersion version;
  if (root->NamespaceURI() == kSoap11EnvelopeNamespace)
    version = svSOAP11;
  else if (IsSoap12EnvelopeNamespace(root->NamespaceURI()))
    version = svSOAP12;
  else
    throw EElXMLSOAPError("Invalid XML element.");

  document_ = document;
  envelope_ = std::make_unique<TElXMLSOAPEnvelope>(root, version);
  if (TElXMLSOAPHeader* header = envelope_->Header()) {
    for (TElXMLDOMElement* block : header->Blocks())
      if (block->LocalName() == u"Security" && block->NamespaceURI() == kWsseNamespace)
        securities_.push_back(TElXMLWSSESecurity::Load(block));
  }
}

void TElXMLSOAPMessage::RequireLoaded() const {
  if (!envelope_) throw EElXMLSOAPError("SOAP message is not loaded");
}

TElXMLWSSESecurity* TElXMLSOAPMessage::AddSecurity() {
  RequireLoaded();
  std::unique_ptr<TElXMLWSSESecurity> security = TElXMLWSSESecurity::Create(document_);
  TElXMLDOMElement* element = security->XMLElement();
  envelope_->EnsureHeader().AppendBlock(element);
  // Declared once in place, so that the element takes the prefix.
  element->SetAttributeNS(kXmlnsNamespaceURI, u"xmlns:wsse", kWsseNamespace);
  securities_.push_back(std::move(security));
  return securities_.back().get();
}

void TElXMLSOAPMessage::Forget(TElXMLSOAPCustomSignatureHandler* handler) {
  std::erase(handlers_, handler);
}

std::int32_t TElXMLSOAPMessage::AddSignature(std::unique_ptr<TElXMLSOAPCustomSignatureHandler> handler) {
  // If the message is not loaded, the throw comes before the handler is listed or kept, so the
  // handler dies with the argument and its message_ was never set.
  std::int32_t index = AddSignature(*handler);
  owned_handlers_.push_back(std::move(handler));
  return index;
}

std::int32_t TElXMLSOAPMessage::AddSignature(TElXMLSOAPCustomSignatureHandler& handler) {
  RequireLoaded();
  handler.Reset();
  handler.message_ = this;
  handlers_.push_back(&handler);
  return SignatureCount() - 1;
}

}  // namespace quelvo
