// A qualified name split into prefix and local name.
#pragma once

#include <string>

namespace quelvo {

struct TElXMLName {
  std::u16string qualified;  // prefix ":" local, or whichever part is not empty
  std::u16string prefix;
  std::u16string local;
};

}  // namespace quelvo
