/*
 * Gathers what the operation routes need into one TRouteSettings: it copies the request's settings
 * and derives the certificate path and configuration directory from them.
 */
#include "service/route_settings.h"

#include "platform/config_dir.h"
#include "x509cert/x509_signer.h"

namespace quelvo {

TRouteSettings TRouteSettings::Of(const Settings& settings) {
  TRouteSettings route;
  route.settings = settings;
  route.pinned_key = settings.key;
  route.trusted_pem = settings.trusted_pem;
  route.dgi_certificate = TX509Signer::DgiCertificatePath(settings);
  route.config_dir = ConfigDir(settings);
  return route;
}

}  // namespace quelvo
