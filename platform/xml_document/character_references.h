// Keeps a signed document intact on its way into a single-byte code page:
// characters the code page cannot hold would become "?" and break the
// signature, so in character data and attribute values they are written as
// numeric character references, which denote the same document.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace quelvo {

// Returns `xml` with every character that `charset` cannot hold (or holds
// only through a byte it leaves undefined), inside text or an attribute
// value, replaced by "&#N;" (a surrogate pair as one reference); in a CDATA
// section the reference goes between two sections. A name or processing
// instruction with such a character, where no reference can stand, raises
// EXMLDocError. Comments and the document type are left as they are.
std::u16string ReferenceUnencodableCharacters(std::u16string_view xml,
                                              const SingleByteCharset& charset);

}  // namespace quelvo
