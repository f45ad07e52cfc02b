// A CFE signed for a service's answer: the signed document's text and the
// digest the invoice's security code is cut from.
#pragma once

#include <string>

namespace quelvo {

struct TSignedCFE {
  // As SignXmlEFact returns it.
  std::u16string text;
  // The DigestValue of the CFE's signature: base64 text, or empty.
  std::u16string digestValue;
};

}  // namespace quelvo
