/*
 * Base behaviour of the SOAP signature handlers. It collects references to elements, each digested
 * after exclusive canonicalisation, until the signature is calculated, and it detaches the handler
 * from its message when destroyed.
 */
#include "xmlsec/soap/soap_signature_handler.h"

#include <memory>

#include "xmlsec/signature/transforms.h"
#include "xmlsec/soap/soap_message.h"
#include "xmlsec/soap/wsu_id.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

TElXMLSOAPCustomSignatureHandler::~TElXMLSOAPCustomSignatureHandler() {
  if (message_) message_->Forget(this);
}

void TElXMLSOAPBaseSignatureHandler::AddReference(TElXMLDOMElement* element, bool autoGenerateId) {
  if (calculated_) throw EElXMLSOAPSecurityError("Cannot sign (signature already calculated)");
  if (!element) throw EElXMLSOAPSecurityError("No XML element available.");
  std::u16string uri;
  // The document element gets an empty URI, which stands for the whole document, so it needs no
  // id. Any other element is referenced as "#id", and one without an id gets a generated id only
  // when autoGenerateId allows.
  if (element != element->OwnerDocument()->DocumentElement()) {
    std::u16string id = GetElementId(element);
    if (id.empty()) {
      if (!autoGenerateId) throw EElXMLSOAPSecurityError("The element has no Id attribute");
      id = GenerateElementId();
      SetElementId(element, id);
    }
    uri = u"#" + id;
  }
  auto reference = std::make_unique<TElXMLReference>();
  reference->SetDigestMethod(digest_method_);
  reference->SetURI(uri);
  reference->SetURINode(element);
  reference->TransformChain().Add(std::make_unique<TElXMLC14NTransform>(xcmExclCanon));
  references_.Add(std::move(reference));
}

void TElXMLSOAPBaseSignatureHandler::Reset() {
  references_.Clear();
  calculated_ = false;
}

}  // namespace quelvo
