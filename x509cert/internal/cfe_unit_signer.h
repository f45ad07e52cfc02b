// Signs one CFE of a submission envelope on its own: the envelope child
// that holds it (a CFE or a CFE_Adenda) is parsed apart, stamped and signed,
// and what was added is returned as edits of the envelope's text. Touches
// nothing shared, so CFE are signed on several threads at once.
#pragma once

#include <string>
#include <vector>

#include "x509cert/cfe_envelope_report.h"
#include "x509cert/cfe_envelope_signer.h"
#include "x509cert/internal/envelope_frame.h"
#include "x509cert/internal/shared_text.h"

namespace quelvo {

struct TCFEUnitResult {
  TCFEReportEntry entry;
  std::vector<TEnvelopeEdit> edits;  // in text order
};

// Signs the CFE of the `i`-th CFE child (from 0) as `setup` says, stamping
// `stamp` where "TmstFirma" is missing; the parts every signature repeats
// go to `shared`. Raises EEnvelopeError naming the CFE.
TCFEUnitResult SignCFEUnit(const TEnvelopeFrame& frame, std::size_t i, const TSignatureSetup& setup,
                           const std::u16string& stamp, TSharedTextPool& shared);

}  // namespace quelvo
