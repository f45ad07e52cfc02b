// --algorithm rsa-sha1|rsa-sha256|rsa-sha384|rsa-sha512, the option of the
// signing commands that chooses the signature and digest methods.
#pragma once

#include "tools/arguments.h"
#include "xmlsec/signature/signature_algorithm_names.h"

namespace quelvo::tool {

inline const OptionSpec kAlgorithmOption{"--algorithm", "rsa-sha1|rsa-sha256|rsa-sha384|rsa-sha512"};

// The algorithm --algorithm names (RSA-SHA1 with SHA-1 when not given);
// a usage error for an unknown name.
TElXMLSignatureAlgorithm AlgorithmOf(const Arguments& args);

}  // namespace quelvo::tool
