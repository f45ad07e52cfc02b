// A persistent process that chooses a company key by RUT remembers which key
// has which RUT, and must see every change an operator makes to the keys
// at the very next request: a key added, edited, removed, or its PKCS #12
// file replaced in place.
#include "service/key_ring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../platform/test_files.h"
#include "platform/unicode.h"
#include "x509cert/key_files.h"

namespace quelvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kSignerRut[] = u"210000000019";  // signer.p12
constexpr char16_t kTwinRut[] = u"210000000027";    // twin.pem

TEST(CompanyKeyIndex, SeesEveryChangeAtTheNextRequest) {
  ScratchDir scratch;
  const std::string config = scratch.path() + "/";
  const std::string twin = scratch.path() + "/twin.p12", shared = scratch.path() + "/shared.p12";
  RunCommand("openssl pkcs12 -export -in " + FixturePath("twin.pem") + " -inkey " + FixturePath("twin.key") +
             " -passout pass:quelvo-test -out " + twin);
  fs::copy_file(FixturePath("signer.p12"), shared);
  WriteKeyFile(config, "acme", Utf8ToUtf16(shared), u"quelvo-test");

  TCertificateCache certificates;
  TKeyFileCache key_files;
  TCompanyKeyIndex index;
  auto choose = [&](std::u16string_view rut) {
    TKeyring keys(config, Settings{}, &certificates, &key_files, &index);
    std::optional<TLoadedKey> key = keys.LoadKeyForRut(rut);
    if (key) {
      EXPECT_NE(key->certificate, nullptr);
    }
    return key ? key->name : "(none)";
  };
  EXPECT_EQ(choose(kSignerRut), "acme");
  EXPECT_EQ(choose(kTwinRut), "(none)");

  // A second key with the same RUT: neither is chosen.
  WriteKeyFile(config, "acme-bis", Utf8ToUtf16(shared), u"quelvo-test");
  EXPECT_EQ(choose(kSignerRut), "(none)");
  ASSERT_TRUE(RemoveKeyFile(config, "acme-bis"));
  EXPECT_EQ(choose(kSignerRut), "acme");

  // The PKCS #12 file replaced in place by another company's.
  fs::copy_file(twin, shared, fs::copy_options::overwrite_existing);
  EXPECT_EQ(choose(kSignerRut), "(none)");
  EXPECT_EQ(choose(kTwinRut), "acme");

  // The key file edited in place (not renamed over) to another file.
  std::ofstream(KeyFilePath(config, "acme"), std::ios::binary | std::ios::trunc)
      << "FILENAME=" << FixturePath("signer.p12") << "\r\nPASSWORD=quelvo-test\r\n";
  EXPECT_EQ(choose(kTwinRut), "(none)");
  EXPECT_EQ(choose(kSignerRut), "acme");

  // Gone.
  ASSERT_TRUE(RemoveKeyFile(config, "acme"));
  EXPECT_EQ(choose(kSignerRut), "(none)");
}

}  // namespace
}  // namespace quelvo::testing
