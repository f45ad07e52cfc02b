// One reference of a signature: the nodes its same-document URI selects, its
// transforms, and the comparison of their digest with its DigestValue.
#pragma once

#include "xmlsec/verify/id_index.h"
#include "xmlsec/verify/signature_reader.h"
#include "xmlsec/verify/verification_result.h"

namespace quelvo {

// `signature` is the Signature element holding the reference (what an
// enveloped-signature transform leaves out). URIs outside the document are
// reported unsupported and never fetched.
TElXMLReferenceResult ProcessReference(const TElXMLReferenceInfo& reference, TElXMLDOMDocument& document,
                                       TElXMLDOMElement* signature, const TElXMLIdIndex& ids);

}  // namespace quelvo
