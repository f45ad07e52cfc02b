// Running a signer operation on a posted document: the engine's refusal of
// the document (EElXMLError: no CFE to stamp, no complement to encrypt, a
// message without Body) is the client's fault and becomes a 400; and the
// returned text in the bytes the matching quelvo-tool command writes.
#pragma once

#include <string>
#include <utility>

#include "platform/unicode.h"
#include "service/route_answers.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

template <class Operation>
auto DocumentOperation(Operation&& operation) {
  try {
    return std::forward<Operation>(operation)();
  } catch (const EElXMLError& e) {
    throw ERouteFailure(400, e.Message());
  }
}

// UTF-8, ending with one line feed.
inline std::string ToolOutput(std::u16string text) {
  if (text.empty() || text.back() != u'\n') text += u'\n';
  return Utf16ToUtf8(text);
}

}  // namespace quelvo
