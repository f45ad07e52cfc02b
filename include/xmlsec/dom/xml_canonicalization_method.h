// The writing modes of the engine: the plain form and the canonical forms.
#pragma once

namespace quelvo {

// Values are stored and compared as numbers; keep them as they are.
enum TElXMLCanonicalizationMethod : int {
  xcmNone = 0,
  xcmCanon = 1,
  xcmCanonComment = 2,
  xcmExclCanon = 3,
  xcmExclCanonComment = 4,
  xcmMinCanon = 5,
  xcmCanon_v1_1 = 6,
  xcmCanonComment_v1_1 = 7,
};

}  // namespace quelvo
