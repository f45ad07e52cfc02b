// The engine's exception classes: every failure derives from EElXMLError.
#pragma once

#include "platform/exception.h"

namespace quelvo {

QUELVO_EXCEPTION(EElXMLError, Exception);
QUELVO_EXCEPTION(EElXMLEncodingError, EElXMLError);
// A character the output encoding cannot hold where no character reference
// can stand for it (a name, a processing instruction).
QUELVO_EXCEPTION(EElXMLUnencodableError, EElXMLEncodingError);
QUELVO_EXCEPTION(EElXMLSecurityError, EElXMLError);
QUELVO_EXCEPTION(EXMLDOMException, EElXMLError);
QUELVO_EXCEPTION(EXMLDOMSyntax, EXMLDOMException);
QUELVO_EXCEPTION(EXMLDOMWrongDocument, EXMLDOMException);
QUELVO_EXCEPTION(EXMLDOMNotSupported, EXMLDOMException);
QUELVO_EXCEPTION(EXMLDOMHierarchyRequest, EXMLDOMException);
QUELVO_EXCEPTION(EXMLDOMInUseAttribute, EXMLDOMException);
QUELVO_EXCEPTION(EXMLDOMIndexSize, EXMLDOMException);
QUELVO_EXCEPTION(EElXMLTransformError, EElXMLError);
QUELVO_EXCEPTION(EElXMLEncryptionError, EElXMLError);
// SOAP messages: the message model, its signature handlers, WS-Security elements.
QUELVO_EXCEPTION(EElXMLSOAPError, EElXMLError);
QUELVO_EXCEPTION(EElXMLSOAPSecurityError, EElXMLSOAPError);
QUELVO_EXCEPTION(EElXMLWSSError, EElXMLSOAPError);

}  // namespace quelvo
