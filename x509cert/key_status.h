// What can be said of one signing key without showing its secret: whether
// it loads, its certificate's subject, RUT, serial and end of validity, and
// whether a document could be signed with it now. /health answers it as
// JSON; quelvo-tool key list prints it.
#pragma once

#include <string>

#include "platform/date_time.h"
#include "x509cert/signing_key_file.h"

namespace quelvo {

struct TKeyStatus {
  std::string name;  // "default" for Firma.cfg
  bool loads = false;
  bool usable = false;  // loads and is valid at the time asked
  std::string problem;  // why not usable
  std::string subject, rut, serial;
  std::string not_after;  // "YYYY-MM-DDThh:mm:ssZ"
  long days_left = 0;     // whole days until not_after, negative once past
};

TKeyStatus KeyStatusOf(const TLoadedKey& key, const CivilTime& now_utc);

// One JSON object; the certificate's fields only when it loads.
std::string KeyStatusJson(const TKeyStatus& status);

}  // namespace quelvo
