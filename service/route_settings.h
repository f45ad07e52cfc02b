// The settings the operation routes read, taken in one place: the key a
// web server location pins, the verifier's trust anchors and the tax
// authority's certificate, beside the request's settings they come from.
#pragma once

#include <string>

#include "platform/settings.h"

namespace quelvo {

struct TRouteSettings {
  // The request's settings, for what the routes hand further down (the
  // RSA floor, the PKCS #12 size limit, the certificate store).
  Settings settings;
  // QUELVO_KEY: the key of keys/NAME.cfg every request of this location
  // signs with, whatever the request names; empty when not set.
  std::string pinned_key;
  // QUELVO_TRUSTED_PEM: a PEM file or a directory of them; empty when not set.
  std::string trusted_pem;
  // QUELVO_DGI_CERT, else dgi.pem in the configuration directory.
  std::string dgi_certificate;
  // QUELVO_CONFIG_DIR, else the executable's directory; with a trailing "/".
  std::string config_dir;

  // The route settings of a request answered under `settings`.
  static TRouteSettings Of(const Settings& settings);
};

}  // namespace quelvo
