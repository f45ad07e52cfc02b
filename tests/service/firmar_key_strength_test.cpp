// The signing action refuses RSA keys under the least size it signs with
// (QUELVO_MIN_RSA_BITS, 2048 unless lowered, never under 1024).
#include <gtest/gtest.h>

#include "cgi_process.h"

namespace quelvo::testing {
namespace {

// Each case writes its own Firma.cfg naming one fixture and runs the CGI program once as a POST to
// /Firmar. The process exits with 0 whether it signs or refuses, so only the status line and body
// tell the outcome apart.
TEST(FirmarKeyStrength, WeakKeysDoNotSign) {
  const std::string certs = std::string(QUELVO_SOURCE_DIR) + "/tests/fixtures/certs/";
  const std::string doc = "<doc>x</doc>";
  TempDir config;
  struct Case {
    const char* pfx;
    const char* setting;  // QUELVO_MIN_RSA_BITS, or null for unset
    std::string refusal;  // the 500 answer's text; empty when it signs
  } cases[] = {
      {"weak512.p12", nullptr, "Weak key (512 bits): signing takes an RSA key of at least 2048 bits"},
      {"weak1024.p12", nullptr, "Weak key (1024 bits): signing takes an RSA key of at least 2048 bits"},
      {"weak1024.p12", "1024", ""},
      {"signer.p12", nullptr, ""},
      {"signer.p12", "512", "QUELVO_MIN_RSA_BITS must be a number of bits from 1024 to 65536, not 512"},
  };
  for (const Case& c : cases) {
    config.Write("Firma.cfg", "FILENAME=" + certs + c.pfx + "\r\nPASSWORD=quelvo-test\r\n");
    std::map<std::string, std::string> env{{"SERVER_PROTOCOL", "HTTP/1.1"}, {"REQUEST_METHOD", "POST"},
                                           {"PATH_INFO", "/Firmar"}, {"QUELVO_CONFIG_DIR", config.Path()},
                                           {"CONTENT_TYPE", "application/xml"},
                                           {"CONTENT_LENGTH", std::to_string(doc.size())}};
    // Left unset, the least size is 2048 bits. A setting of 1024 lets the 1024-bit key sign, and
    // 512, below the allowed range, is refused as a setting even with a key that would otherwise
    // sign.
    if (c.setting) env["QUELVO_MIN_RSA_BITS"] = c.setting;
    CgiResult result = RunCgi(env, doc);
    EXPECT_EQ(result.exit_code, 0);
    // The body starts after the blank line that ends the header block. A signed answer returns the
    // document with a Signature element inside its root, and a refusal returns plain text.
    std::string body = result.output.substr(result.output.find("\r\n\r\n") + 4);
    if (c.refusal.empty()) {
      EXPECT_EQ(result.output.rfind("Status: 200 OK\r\n", 0), 0u) << c.pfx << ": " << result.output;
      EXPECT_EQ(body.rfind("<doc>x<Signature ", 0), 0u) << c.pfx << ": " << body;
    } else {
      EXPECT_EQ(result.output.rfind("Status: 500 Internal Server Error\r\nContent-Type: text/plain", 0), 0u)
          << c.pfx << ": " << result.output;
      EXPECT_EQ(body, c.refusal) << c.pfx;
    }
  }
}

}  // namespace
}  // namespace quelvo::testing
