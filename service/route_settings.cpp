#include "service/route_settings.h"

#include <cstdlib>

#include "platform/config_dir.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

TRouteSettings TRouteSettings::Current() {
  TRouteSettings settings;
  settings.pinned_key = Setting("QUELVO_KEY");
  settings.trusted_pem = Setting("QUELVO_TRUSTED_PEM");
  settings.dgi_certificate = TX509Signer::DgiCertificatePath();
  settings.config_dir = ConfigDir();
  return settings;
}

}  // namespace quelvo
