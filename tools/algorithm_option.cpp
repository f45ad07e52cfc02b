/*
 * Turns the --algorithm option into a signature algorithm, giving the default when the option is
 * absent and a usage error for an unknown name.
 */
#include "tools/algorithm_option.h"

#include <optional>
#include <string>

namespace quelvo::tool {

TElXMLSignatureAlgorithm AlgorithmOf(const Arguments& args) {
  std::optional<std::string> name = args.Value("--algorithm");
  if (!name) return kDefaultSignatureAlgorithm;
  std::optional<TElXMLSignatureAlgorithm> chosen = SignatureAlgorithmByName(*name);
  if (!chosen) args.Fail("unknown algorithm \"" + *name + "\": --algorithm is " + kSignatureAlgorithmNames);
  return *chosen;
}

}  // namespace quelvo::tool
