// The cover (Caratula) of a submission envelope: the signer's certificate
// and the count of CFE filled in when empty or missing and checked when
// given, and the issuer's RUT checked against the certificate's.
#pragma once

#include <string_view>
#include <vector>

#include "x509cert/cfe_envelope_signer.h"
#include "x509cert/internal/envelope_frame.h"

namespace quelvo {

// Parses the envelope without its CFE, checks the cover and returns the
// edits that fill it, in text order. Raises EEnvelopeError "Caratula: ..."
// for a cover that disagrees.
std::vector<TEnvelopeEdit> FillCover(const TEnvelopeFrame& frame, const TX509Certificate& certificate,
                                     bool allowOtherRut);

}  // namespace quelvo
