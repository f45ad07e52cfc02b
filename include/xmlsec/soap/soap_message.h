// TElXMLSOAPMessage: the model of a SOAP message over an engine document:
// its envelope, the WS-Security header blocks found or added, and the
// signature handlers attached to it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/soap/soap_envelope.h"
#include "xmlsec/soap/soap_signature_handler.h"
#include "xmlsec/soap/wsse_security.h"

namespace quelvo {

class TElXMLSOAPMessage {
 public:
  TElXMLSOAPMessage() = default;
  TElXMLSOAPMessage(const TElXMLSOAPMessage&) = delete;
  TElXMLSOAPMessage& operator=(const TElXMLSOAPMessage&) = delete;
  ~TElXMLSOAPMessage();

  // Builds the model from the document element of `document`, which stays
  // the caller's; reading changes nothing in the document. The envelope's
  // namespace gives the version (SOAP 1.1, or 1.2 and its drafts).
  // EElXMLSOAPError "No XML document available.", "No XML element
  // available.", "Invalid XML element." (not a SOAP envelope).
  void LoadFromXML(TElXMLDOMDocument* document);
  // Empties the model: handlers are detached, owned ones freed.
  void Clear();

  TElXMLDOMDocument* Document() const { return document_; }
  // Null until a message is loaded.
  TElXMLSOAPEnvelope* Envelope() const { return envelope_.get(); }

  std::int32_t SecurityCount() const { return static_cast<std::int32_t>(securities_.size()); }
  TElXMLWSSESecurity* Security(std::int32_t index) const { return securities_.at(index).get(); }
  // Appends a new wsse:Security block to the header (made when missing),
  // after any blocks already there. EElXMLSOAPError "SOAP message is not
  // loaded".
  TElXMLWSSESecurity* AddSecurity();

  // Resets the handler and attaches it; returns its index. The first form
  // owns the handler, the second leaves it the caller's. EElXMLSOAPError
  // "SOAP message is not loaded".
  std::int32_t AddSignature(std::unique_ptr<TElXMLSOAPCustomSignatureHandler> handler);
  std::int32_t AddSignature(TElXMLSOAPCustomSignatureHandler& handler);
  std::int32_t SignatureCount() const { return static_cast<std::int32_t>(handlers_.size()); }
  TElXMLSOAPCustomSignatureHandler* Signature(std::int32_t index) const { return handlers_.at(index); }

 private:
  friend class TElXMLSOAPCustomSignatureHandler;
  void RequireLoaded() const;
  // Drops a handler that is going away.
  void Forget(TElXMLSOAPCustomSignatureHandler* handler);

  TElXMLDOMDocument* document_ = nullptr;
  std::unique_ptr<TElXMLSOAPEnvelope> envelope_;
  std::vector<std::unique_ptr<TElXMLWSSESecurity>> securities_;
  std::vector<TElXMLSOAPCustomSignatureHandler*> handlers_;
  std::vector<std::unique_ptr<TElXMLSOAPCustomSignatureHandler>> owned_handlers_;
};

}  // namespace quelvo
