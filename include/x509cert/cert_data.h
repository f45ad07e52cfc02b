// TCertData: the text fields of one distinguished name of a certificate.
#pragma once

#include <string>

namespace quelvo {

struct TCertData {
  std::u16string CommonName;
  std::u16string FullName;
  std::u16string Country;
  std::u16string Email;
  std::u16string Locality;
  std::u16string Organization;
  std::u16string OrganizationUnit;
  std::u16string State;
  std::u16string SerialNumber;
  std::u16string SerialNumberDec;
  std::u16string UniqueID;
};

}  // namespace quelvo
