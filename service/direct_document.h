// The document posted as the request body itself: which content types
// carry one, how its encoding is found, and the 400 answers for a body that
// is no document. Firmar's direct form and every operation route read it so.
#pragma once

#include <string>

#include "xmldoc/xml_document.h"
#include "service/web_request.h"

namespace quelvo {

// Raises ERouteFailure 415 unless the content type is an XML media type
// (IsXmlMediaType) or absent.
void RequireDocumentBody(const TWebRequest& request);

// The content type's charset parameter, lower case as given; empty when
// there is none. Raises ERouteFailure 400 for a charset that is not supported
// and for more than one charset parameter.
std::string PostedCharset(const TWebRequest& request);

// Fills and activates `xml` with the body: its encoding from a byte-order
// mark, else the declaration, else the charset parameter, else UTF-8. The
// body is released afterwards. Raises ERouteFailure 400 for an empty body,
// a charset refused by PostedCharset, bytes that are not what their encoding
// says (nothing is re-read in another encoding), or a body that does not
// parse (the parser's reason, line and text).
void LoadPostedDocument(TWebRequest& request, TXMLDocument& xml, unsigned parse_options);

}  // namespace quelvo
