// The settings the operation routes read, taken in one place: the key a
// web server location pins, the verifier's trust anchors and the tax
// authority's certificate.
#pragma once

#include <string>

namespace quelvo {

struct TRouteSettings {
  // QUELVO_KEY: the key of keys/NAME.cfg every request of this location
  // signs with, whatever the request names; empty when not set.
  std::string pinned_key;
  // QUELVO_TRUSTED_PEM: a PEM file or a directory of them; empty when not set.
  std::string trusted_pem;
  // QUELVO_DGI_CERT, else dgi.pem in the configuration directory.
  std::string dgi_certificate;
  // QUELVO_CONFIG_DIR, else the executable's directory; with a trailing "/".
  std::string config_dir;

  // The settings of the request in hand.
  static TRouteSettings Current();
};

}  // namespace quelvo
