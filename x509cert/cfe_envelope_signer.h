// TCFEEnvelopeSigner: signs a Uruguayan submission envelope (EnvioCFE or
// EnvioCFE_entreEmpresas, with any prefixes) as the tax authority checks it:
// every CFE, also inside a CFE_Adenda, gets its signing time stamp and its
// own enveloped signature, made as SignXmlEFact makes it for a single CFE;
// the cover (Caratula) gets the signer's certificate and the count of CFE.
// The envelope is parsed once: the cover and the rest as one document, each
// CFE on its own with the namespaces in scope, the CFE on all cores.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "x509cert/cfe_envelope_errors.h"
#include "x509cert/cfe_envelope_report.h"
#include "x509cert/x509_certificate.h"
#include "x509cert/signature_setup.h"

namespace quelvo {

struct TEnvelopeSignOptions {
  // Sign although the cover's RUCEmisor is not the certificate's RUT.
  bool allowOtherRut = false;
  // The one-line form of SignXmlEFact: no declaration, no tab or line break
  // (those of the content as character references), trimmed; the indenting
  // white space loses its line breaks before signing.
  bool oneLine = false;
  // Threads that sign; 0 takes one per core.
  unsigned threads = 0;
};

// A replacement of the bytes [begin, end) of the envelope's text (an
// insertion when both are equal): `head`, `text` and `tail`, in that order.
// What many edits repeat (the signatures' algorithms and certificate) is
// held once, in the shared `head` and `tail`; either may be null.
struct TEnvelopeEdit {
  std::size_t begin = 0, end = 0;
  std::shared_ptr<const std::string> head;
  std::string text;
  std::shared_ptr<const std::string> tail;
};

// A signed envelope: the envelope's UTF-8 text and what signing adds to it,
// written out on demand, so that the whole answer is never held twice.
class TSignedEnvelope {
 public:
  const std::vector<TCFEReportEntry>& Report() const { return report_; }
  // Hands the signed envelope, UTF-8, to `sink` in pieces, in order.
  void Write(const std::function<void(std::string_view)>& sink) const;
  // The signed envelope as one text.
  std::string Text() const;

 private:
  friend class TCFEEnvelopeSigner;
  std::string text_;
  std::vector<TEnvelopeEdit> edits_;  // in text order, not overlapping
  std::vector<TCFEReportEntry> report_;
};

class TCFEEnvelopeSigner {
 public:
  // `certificate` must hold a private key; it stays the caller's and must
  // outlive the signer.
  explicit TCFEEnvelopeSigner(const TX509Certificate& certificate);

  // Signs the envelope in `bytes` (encoding by byte-order mark, else the
  // declaration, else UTF-8). Everything outside what is added is kept as
  // it came, but a declared encoding other than UTF-8 becomes UTF-8. Raises
  // EEnvelopeError naming the cover or the CFE (index, Serie, Nro) at fault.
  TSignedEnvelope Sign(std::string bytes, const TEnvelopeSignOptions& options) const;

  // What every CFE's signature is made with (the algorithms, the least RSA
  // key size), to choose before Sign.
  TSignatureOptions& Options() { return setup_.Options(); }

  // The time of the "TmstFirma" stamps, in UTC (one for the whole envelope).
  std::function<CivilTime()> UtcClock = NowUtc;

 private:
  const TX509Certificate& certificate_;
  TSignatureSetup setup_;  // the key information carries the certificate
};

// The signed envelope and its report as data, for callers that answer with
// both at once.
struct TEnvelopeSigningResult {
  std::string envelope;  // UTF-8
  std::vector<TCFEReportEntry> report;
};
TEnvelopeSigningResult SignEnvelope(const TX509Certificate& certificate, std::string bytes,
                                    const TEnvelopeSignOptions& options);

}  // namespace quelvo
