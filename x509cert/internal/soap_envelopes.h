// The SOAP 1.1 envelopes documents travel in to web services, built as text
// without parsing: the tax authority's reception envelope and the Kova
// service's RPC envelope (TX509Signer's create_ENV_DGI and create_ENV_KOVA).
#pragma once

#include <string>

namespace quelvo {

// `source` in a CDATA section of Datain/xmlData inside the element `action`
// (with the default namespace `xmlns` when not empty). A "]]>" in `source`
// is split across two CDATA sections, so the envelope stays well-formed and
// carries it unchanged.
std::u16string DgiReceptionEnvelope(const std::u16string& source, const std::u16string& action,
                                    const std::u16string& xmlns);
// `source` as the content of the string parameter Data of operation Add,
// not escaped.
std::u16string KovaEnvelope(const std::u16string& source);

}  // namespace quelvo
