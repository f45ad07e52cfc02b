#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "x509cert/x509_certificate.h"

namespace quelvo {
namespace {

using testing::FixturePath;
using testing::ScratchDir;

const std::u16string kSignerName = u"Compañía Ñandú S.A.";

// A store in ascending file-name order: the signer with its key and friendly
// name from a PKCS #12 file (with the CA), a twin with the same common name,
// an expired and a not-yet-valid certificate, a person, a certificate with a
// sibling key file, and a file of another kind.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    Copy("signer-nopass.p12", "0-firma.p12");
    Copy("twin.pem", "b-twin.pem");
    Copy("expired.pem", "c-expired.crt");
    Copy("future.pem", "d-future.cer");
    Copy("persona.pem", "e-persona.pem");
    Copy("topbit.pem", "f-topbit.pem");
    Copy("topbit.key", "f-topbit.key");
    Copy("signer-cert.pem", "notes.txt");
  }
  void Copy(const std::string& fixture, const std::string& name) {
    std::filesystem::copy_file(FixturePath(fixture), dir_ / name);
  }
  TX509Certificate Open() { return TX509Certificate(CertificateStore::FromDirectory(dir_.path())); }

  ScratchDir dir_;
};

TEST_F(Store, LoadByCommonNameTakesTheLastUnexpiredExactMatch) {
  TX509Certificate certificate = Open();
  ASSERT_TRUE(certificate.LoadByCommonName(kSignerName));
  EXPECT_EQ(certificate.SerialNumber(), u"0A01");  // the twin; the expired one after it is skipped
  EXPECT_EQ(certificate.Rut(), u"210000000027");
  EXPECT_TRUE(certificate.LoadByCommonName(u"Futura"));  // not yet valid is accepted
  EXPECT_FALSE(certificate.LoadByCommonName(u"compañía ñandú s.a."));
  EXPECT_FALSE(certificate.LoadByCommonName(u"Compañía"));
  EXPECT_EQ(certificate.Subject().CommonName, u"Futura");  // unchanged by the misses
}

TEST_F(Store, LoadByRutCarriesTheStoreKeyAndFriendlyName) {
  TX509Certificate certificate = Open();
  ASSERT_TRUE(certificate.LoadByRUT(u"210000000019"));
  EXPECT_TRUE(certificate.HasPrivateKey());
  EXPECT_EQ(certificate.Subject().FullName, u"Firma sin contraseña");

  ASSERT_TRUE(certificate.LoadByRUT(u"219999999918"));
  EXPECT_TRUE(certificate.HasPrivateKey());  // from the sibling .key file
  EXPECT_EQ(certificate.Subject().FullName, u"");

  // The three characters after "/SN=" are skipped whatever they are, and
  // twelve are taken even across the next attribute.
  EXPECT_FALSE(certificate.LoadByRUT(u"12345678"));
  ASSERT_TRUE(certificate.LoadByRUT(u"2345678/CN=J"));
  EXPECT_EQ(certificate.Subject().CommonName, u"José Pérez Ωmega");
  // An empty RUT matches subjects without "/SN=": here only the CA.
  ASSERT_TRUE(certificate.LoadByRUT(u""));
  EXPECT_EQ(certificate.Subject().CommonName, u"Quelvo Test CA");
  EXPECT_FALSE(certificate.LoadByRUT(u"999999999999"));
  EXPECT_EQ(certificate.Subject().CommonName, u"Quelvo Test CA");
}

TEST_F(Store, ComboListsSortedWithDuplicates) {
  TX509Certificate certificate = Open();
  struct Case { bool vigentes; bool pk; std::vector<std::u16string> items; };
  for (const Case& c :
       {Case{false, false, {kSignerName, kSignerName, kSignerName, u"Futura", u"José Pérez Ωmega",
                            u"Quelvo Test CA", u"Serie Alta"}},
        Case{true, false, {kSignerName, kSignerName, u"José Pérez Ωmega", u"Quelvo Test CA",
                           u"Serie Alta"}},
        Case{false, true, {kSignerName, u"Serie Alta"}}}) {
    TComboBox combo;
    combo.Add(u"left over");
    certificate.cargo_combo_certificados(combo, c.vigentes, c.pk);
    EXPECT_EQ(combo.Items(), c.items) << c.vigentes << c.pk;
    EXPECT_TRUE(combo.Sorted());
  }
}

TEST_F(Store, IsASnapshotAndAMissingStoreIsEmpty) {
  TX509Certificate certificate = Open();
  Copy("ca.pem", "z-ca.pem");
  Copy("signer-cert.pem", "z-signer.pem");
  // The later files are not seen by the object made before them.
  ASSERT_TRUE(certificate.LoadByRUT(u"210000000019"));
  EXPECT_TRUE(certificate.HasPrivateKey());
  TX509Certificate later = Open();
  ASSERT_TRUE(later.LoadByRUT(u"210000000019"));
  EXPECT_FALSE(later.HasPrivateKey());

  TX509Certificate empty(CertificateStore::FromDirectory(dir_ / "no-such-dir"));
  EXPECT_FALSE(empty.LoadByCommonName(kSignerName));
  TComboBox combo;
  empty.cargo_combo_certificados(combo, false, false);
  EXPECT_TRUE(combo.Items().empty());
}

TEST(StoreLocation, FollowsTheSetting) {
  const char* environment[] = {"HOME=/home/x", "QUELVO_CERT_STORE=/somewhere/MY", nullptr};
  Settings settings = Settings::FromVariables(environment);
  EXPECT_EQ(CertificateStore::PersonalStoreDirectory(settings), "/somewhere/MY");
  settings.cert_store.clear();
  EXPECT_EQ(CertificateStore::PersonalStoreDirectory(settings), "/home/x/.quelvo/MY");
}

TEST(ComboValidity, TodayAtMidnightDecides) {
  auto certificate = TElX509Certificate::FromDer(testing::Fixture("signer.der"));  // 2025-01-01 .. 2045-12-31 23:59:59
  struct Case { CivilTime today; bool listed; };
  for (const Case& c : {Case{{2025, 1, 1, 0, 0, 0}, false},   // valid since exactly midnight: not before it
                        Case{{2025, 1, 2, 0, 0, 0}, true},
                        Case{{2045, 12, 31, 0, 0, 0}, true},  // expires later today
                        Case{{2046, 1, 1, 0, 0, 0}, false}}) {
    EXPECT_EQ(ListedInCombo(certificate, true, false, c.today), c.listed) << FormatDateTime(c.today);
    EXPECT_TRUE(ListedInCombo(certificate, false, false, c.today));
  }
  EXPECT_FALSE(ListedInCombo(certificate, false, true, {2030, 1, 1, 0, 0, 0}));  // no key
}

TEST(ListControl, SortedOrderKeepsDuplicates) {
  TComboBox combo;
  for (const char16_t* item : {u"b", u"a", u"b", u"Á", u"A"}) combo.Add(item);
  EXPECT_EQ(combo.Items(), (std::vector<std::u16string>{u"b", u"a", u"b", u"Á", u"A"}));
  combo.SetSorted(true);
  combo.Add(u"a");
  EXPECT_EQ(combo.Items(), (std::vector<std::u16string>{u"A", u"a", u"a", u"b", u"b", u"Á"}));
  combo.Clear();
  EXPECT_TRUE(combo.Items().empty());
}

}  // namespace
}  // namespace quelvo
