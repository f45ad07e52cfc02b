/*
 * Checks the data a TX509Certificate extracts from a loaded certificate into its subject and
 * issuer records, serial numbers and validity times. It also checks the conversion between
 * calendar time and a day count with a fraction for the time of day. cargo_datos is called again
 * on a loaded object and once on an empty one, to show its result repeats and replaces earlier
 * data.
 */
#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "x509cert/x509_certificate.h"

namespace quelvo {
namespace {

using testing::FixturePath;

TEST(CargoDatos, FieldsBeyondWhatOpensslPrints) {
  TX509Certificate topbit{CertificateStore()};
  ASSERT_TRUE(topbit.LoadFromFile(Utf8ToUtf16(FixturePath("topbit.pem"))));
  // The hex serial keeps a leading 00 because the first byte has its top bit set, and the decimal
  // form is of the same positive number.
  EXPECT_EQ(topbit.SerialNumber(), u"009F00112233445566778899AABBCCDDEEFF001122");
  EXPECT_EQ(topbit.Subject().SerialNumber, topbit.SerialNumber());
  EXPECT_EQ(topbit.SerialNumberDec(), u"907731025107597235683664447326448265688571187490");
  EXPECT_EQ(topbit.Rut(), u"219999999918");
  EXPECT_EQ(topbit.Issuer().FullName, u"Quelvo Test CA");
  // UniqueID holds the issuer's whole distinguished name, with its non-ASCII letters kept.
  EXPECT_EQ(topbit.Issuer().UniqueID,
            u"CN=Quelvo Test CA,OU=Certificación,O=Autoridad Certificadora de Prueba Ñandú,C=UY");

  // A person: CI instead of RUC, a BMPString common name, T61String names.
  TX509Certificate persona{CertificateStore()};
  ASSERT_TRUE(persona.LoadFromFile(Utf8ToUtf16(FixturePath("persona.pem"))));
  // A person's certificate carries a CI, not a RUC, so Rut is empty. The BMPString and T61String
  // names still decode to the expected UTF-16 text.
  EXPECT_EQ(persona.Rut(), u"");
  EXPECT_EQ(persona.Subject().CommonName, u"José Pérez Ωmega");
  EXPECT_EQ(persona.Subject().Organization, u"Estudio Pérez");
  EXPECT_EQ(persona.Subject().Email, u"jose@example.uy");
  EXPECT_EQ(persona.SerialNumberDec(), u"515");
  // Fields nothing writes stay empty.
  for (const std::u16string* field : {&persona.Subject().SerialNumberDec, &persona.Subject().UniqueID,
                                      &persona.Issuer().SerialNumber, &persona.Issuer().SerialNumberDec})
    EXPECT_EQ(*field, u"");
}

TEST(CargoDatos, RunsTwiceToTheSameDataAndReplacesEarlierData) {
  TX509Certificate certificate{CertificateStore()};
  ASSERT_TRUE(certificate.LoadFromFile(Utf8ToUtf16(FixturePath("persona.pem"))));
  // Loading the CA over the person must clear the fields the CA lacks, such as Email, rather than
  // keep the person's values.
  ASSERT_TRUE(certificate.LoadFromFile(Utf8ToUtf16(FixturePath("ca.pem"))));
  auto snapshot = [&] {
    const TCertData& s = certificate.Subject();
    return std::vector<std::u16string>{s.CommonName, s.Email, s.Locality, s.State, s.Country,
                                       certificate.SerialNumberDec(), certificate.Rut(),
                                       certificate.Issuer().UniqueID};
  };
  const auto first = snapshot();
  certificate.cargo_datos();
  EXPECT_EQ(snapshot(), first);
  EXPECT_EQ(first, (std::vector<std::u16string>{u"Quelvo Test CA", u"", u"", u"", u"UY", u"1", u"",
                                                u"CN=Quelvo Test CA,OU=Certificación,"
                                                u"O=Autoridad Certificadora de Prueba Ñandú,C=UY"}));
  EXPECT_EQ(certificate.ValidFrom(), ToDateTime({2024, 1, 1, 0, 0, 0}));
  EXPECT_EQ(FormatDateTime(ToCivilTime(certificate.ValidTo())), "2049-12-31 23:59:59");
}

TEST(CargoDatos, OnAnEmptyObject) {
  TX509Certificate certificate{CertificateStore()};
  certificate.cargo_datos();
  // With nothing loaded, the times are 0, the serial reads "00" in hex and "0" in decimal, and the
  // encoded form is empty.
  EXPECT_EQ(certificate.ValidFrom(), 0.0);
  EXPECT_EQ(certificate.SerialNumber(), u"00");
  EXPECT_EQ(certificate.SerialNumberDec(), u"0");
  EXPECT_EQ(certificate.Issuer().UniqueID, u"");
  EXPECT_EQ(certificate.GetEncodeCert(), u"");
  EXPECT_FALSE(certificate.HasPrivateKey());
}

TEST(DateTime, DaysSince1899AndBack) {
  EXPECT_EQ(ToDateTime({1899, 12, 30, 0, 0, 0}), 0.0);
  // The whole part counts days from day zero across a 28-day February, and the fraction is the
  // time of day, so noon adds 0.5.
  EXPECT_EQ(ToDateTime({1900, 3, 1, 12, 0, 0}), 61.5);
  EXPECT_EQ(ToDateTime({2025, 1, 1, 0, 0, 0}), 45658.0);
  for (CivilTime t : {CivilTime{2045, 12, 31, 23, 59, 59}, CivilTime{2000, 2, 29, 6, 7, 8},
                      CivilTime{2095, 12, 31, 0, 0, 1}})
    EXPECT_EQ(ToCivilTime(ToDateTime(t)), t);
}

}  // namespace
}  // namespace quelvo
