// The signature engine's enumerations, with the values they are stored as.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace quelvo {

// The explicit values are the ones stored, so a new member must take a new value and leave the
// others unchanged.
enum TElXMLSignatureType : std::uint8_t { xstDetached = 0, xstEnveloping = 1, xstEnveloped = 2 };
enum TElXMLSignatureCompliance : std::uint8_t { xscDSIG = 0, xscEBICS = 1 };
enum TElXMLSigMethodType : std::uint8_t { xmtSig = 0, xmtMAC = 1 };
enum TElXMLTextType : std::uint8_t { ttNormal = 0, ttBase64 = 1 };

enum TElXMLDigestMethod : std::uint8_t {
  xdmMD5 = 0, xdmSHA1 = 1, xdmSHA224 = 2, xdmSHA256 = 3, xdmSHA384 = 4,
  xdmSHA512 = 5, xdmRIPEMD160 = 6, xdmGOST = 7, xdmWhirlpool = 8,
};

enum TElXMLMACMethod : std::uint8_t {
  xmmHMAC_MD5 = 0, xmmHMAC_SHA1 = 1, xmmHMAC_SHA224 = 2, xmmHMAC_SHA256 = 3,
  xmmHMAC_SHA384 = 4, xmmHMAC_SHA512 = 5, xmmHMAC_RIPEMD160 = 6,
};

// The values are not grouped by algorithm family: xsmRSA_SHA224 (10) and xsmDSA_SHA256 (12) come
// after the GOST methods, so a range of values does not pick out one family.
enum TElXMLSignatureMethod : std::uint8_t {
  xsmDSS = 0, xsmRSA_MD5 = 1, xsmRSA_SHA1 = 2, xsmRSA_SHA256 = 3, xsmRSA_SHA384 = 4,
  xsmRSA_SHA512 = 5, xsmRSA_RIPEMD160 = 6, xsmECDSA_SHA1 = 7, xsmGOST1994 = 8,
  xsmGOST2001 = 9, xsmRSA_SHA224 = 10, xsmRSA_Whirlpool = 11, xsmDSA_SHA256 = 12,
  xsmECDSA_SHA224 = 13, xsmECDSA_SHA256 = 14, xsmECDSA_SHA384 = 15, xsmECDSA_SHA512 = 16,
  xsmECDSA_RIPEMD160 = 17, xsmECDSA_Whirlpool = 18, xsmRSA_PSS = 19,
  xsmRSA_PSS_MD5_MGF1 = 20, xsmRSA_PSS_SHA1_MGF1 = 21, xsmRSA_PSS_SHA224_MGF1 = 22,
  xsmRSA_PSS_SHA256_MGF1 = 23, xsmRSA_PSS_SHA384_MGF1 = 24, xsmRSA_PSS_SHA512_MGF1 = 25,
  xsmRSA_PSS_RIPEMD160_MGF1 = 26, xsmRSA_PSS_Whirlpool_MGF1 = 27,
};

enum TElXMLKeyInfoX509DataParam : std::uint8_t {
  xkidX509IssuerSerial = 0, xkidX509SKI = 1, xkidX509SubjectName = 2,
  xkidX509Certificate = 3, xkidX509CRL = 4,
};

// A set of TElXMLKeyInfoX509DataParam, one bit per member.
class TElXMLKeyInfoX509DataParams {
 public:
  constexpr TElXMLKeyInfoX509DataParams() = default;
  // Each listed member is included in turn, so a duplicate in the list sets the same bit again and
  // the set is unchanged by it.
  constexpr TElXMLKeyInfoX509DataParams(std::initializer_list<TElXMLKeyInfoX509DataParam> members) {
    for (auto m : members) Include(m);
  }
  constexpr void Include(TElXMLKeyInfoX509DataParam m) { bits_ |= Bit(m); }
  constexpr void Exclude(TElXMLKeyInfoX509DataParam m) { bits_ &= ~Bit(m); }
  // The masked byte converts to bool, so any set bit for `m` gives true.
  constexpr bool Contains(TElXMLKeyInfoX509DataParam m) const { return bits_ & Bit(m); }
  constexpr std::uint8_t Bits() const { return bits_; }

 private:
  // Member `m` maps to bit 1 << m, so xkidX509CRL (4) is 0x10. The result is cast to one byte, so
  // only member values below 8 fit.
  static constexpr std::uint8_t Bit(TElXMLKeyInfoX509DataParam m) {
    return static_cast<std::uint8_t>(1u << m);
  }
  // An empty set is 0, which is what the default constructor gives.
  std::uint8_t bits_ = 0;
};

}  // namespace quelvo
