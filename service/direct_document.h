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

// The body's bytes for a reader that finds the encoding by byte-order mark,
// else the declaration, else UTF-8 (the envelope signer, the verifier): a
// body that names no encoding of its own but comes with a single-byte
// charset parameter is re-encoded to UTF-8, so that it is read as every
// posted document is. Raises ERouteFailure 400 as LoadPostedDocument does
// for an empty body and a bad charset. The body is taken from the request
// (released there), so a large one is not held twice.
std::string TakePostedBytesAsRead(TWebRequest& request);

// Fills and activates `xml` with the body: its encoding from a byte-order
// mark, else the declaration, else the charset parameter, else UTF-8. The
// body is released afterwards. Raises ERouteFailure 400 for an empty body,
// a charset refused by PostedCharset, bytes that are not what their encoding
// says (nothing is re-read in another encoding), or a body that does not
// parse (the parser's reason, line and text).
void LoadPostedDocument(TWebRequest& request, TXMLDocument& xml, unsigned parse_options);

}  // namespace quelvo
