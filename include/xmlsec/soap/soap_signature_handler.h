// The base classes of the handlers that sign SOAP messages: one attached to
// a message, and one that keeps the references to sign.
#pragma once

#include <string>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/reference.h"
#include "xmlsec/signature/signature_types.h"

namespace quelvo {

class TElXMLSOAPMessage;

class TElXMLSOAPCustomSignatureHandler {
 public:
  TElXMLSOAPCustomSignatureHandler() = default;
  TElXMLSOAPCustomSignatureHandler(const TElXMLSOAPCustomSignatureHandler&) = delete;
  TElXMLSOAPCustomSignatureHandler& operator=(const TElXMLSOAPCustomSignatureHandler&) = delete;
  // A handler that goes first leaves the message it is attached to.
  virtual ~TElXMLSOAPCustomSignatureHandler();

  // The message the handler is attached to, or null.
  TElXMLSOAPMessage* Message() const { return message_; }
  // Forgets references, results and state; attaching resets a handler.
  virtual void Reset() {}

 private:
  friend class TElXMLSOAPMessage;
  TElXMLSOAPMessage* message_ = nullptr;
};

class TElXMLSOAPBaseSignatureHandler : public TElXMLSOAPCustomSignatureHandler {
 public:
  // The digest method of references added from now on.
  TElXMLDigestMethod DigestMethod() const { return digest_method_; }
  void SetDigestMethod(TElXMLDigestMethod method) { digest_method_ = method; }

  const TElXMLReferenceList& References() const { return references_; }
  // True once the handler has signed.
  bool Calculated() const { return calculated_; }

  // Adds a reference to `element`, digested through exclusive
  // canonicalisation: "" for the document element, otherwise "#" and the
  // element's id, which is generated and set on the element when it has
  // none and `autoGenerateId` is true. EElXMLSOAPSecurityError
  // "Cannot sign (signature already calculated)", "No XML element
  // available." (null element), "The element has no Id attribute".
  void AddReference(TElXMLDOMElement* element, bool autoGenerateId);

  void Reset() override;

 protected:
  TElXMLReferenceList& MutableReferences() { return references_; }
  void SetCalculated(bool value) { calculated_ = value; }

 private:
  TElXMLDigestMethod digest_method_ = xdmSHA1;
  TElXMLReferenceList references_;
  bool calculated_ = false;
};

}  // namespace quelvo
