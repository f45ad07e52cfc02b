// quelvo-tool sign-envelope: signs every CFE of a submission envelope and
// fills its cover (TCFEEnvelopeSigner); writes the envelope in UTF-8, and
// with --report FILE the per-CFE report as JSON. Nothing is written when
// signing fails.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/algorithm_option.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/cfe_envelope_signer.h"

namespace quelvo::tool {
namespace {

constexpr char kUsage[] =
    "--pfx FILE (--password PASS | --password-file FILE|-) [--allow-other-rut] [--one-line] [--report FILE] "
    "[--upload-encoding] [--min-rsa-bits N] [--algorithm rsa-sha1|rsa-sha256|rsa-sha384|rsa-sha512] DOC";

// Written beside `path` and renamed, so a report is whole or not there.
void WriteReport(const std::string& path, const std::string& json) {
  // The temporary file has a fixed .tmp name beside the report, and trunc replaces whatever an
  // earlier run left under that name.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Opening, writing and flushing are each checked. On any failure the partial temporary file is
    // removed, errors from that removal are ignored, and the error names the report path rather
    // than the temporary one.
    if (!out || !out.write(json.data(), static_cast<std::streamsize>(json.size())) || !out.flush()) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error("Cannot write the report \"" + path + "\"");
    }
  }
  // Because no error_code is passed, rename throws std::filesystem::filesystem_error when it
  // fails.
  std::filesystem::rename(temporary, path);
}

// The envelope is signed in full before anything is written, so a throw from Sign leaves both the
// report and standard output untouched.
int Run(const Arguments& args) {
  const SigningKey key = SigningKeyOf(args);
  const TElXMLSignatureAlgorithm algorithm = AlgorithmOf(args);
  const std::string document = args.Operand("DOC");
  TEnvelopeSignOptions options;
  options.allowOtherRut = args.Has("--allow-other-rut");
  options.oneLine = args.Has("--one-line");

  TX509Certificate cert;
  if (!LoadSigningCertificate(key, cert)) return kExitFalse;
  if (!cert.HasPrivateKey()) throw std::runtime_error("Certificado no tiene clave privada");
  TCFEEnvelopeSigner signer(cert);
  signer.Options().MinRsaBits = MinRsaBitsOf(args);
  signer.Options().SetAlgorithm(algorithm);
  // ReadXmlBytes hands over the file's own bytes, or with --upload-encoding its decoded text as
  // UTF-8 behind a byte order mark.
  TSignedEnvelope signed_ = signer.Sign(ReadXmlBytes(document, DecodingOf(args)), options);

  // The report is written before the envelope, so a failure writing the report throws before any
  // envelope text reaches standard output.
  if (std::optional<std::string> report = args.Value("--report")) WriteReport(*report, CFEReportJson(signed_.Report()));
  // Starts as a line break so that an envelope written as no bytes gets no added newline.
  char last = '\n';
  signed_.Write([&](std::string_view piece) {
    // Empty pieces are skipped because back() needs at least one character.
    if (piece.empty()) return;
    std::fwrite(piece.data(), 1, piece.size(), stdout);
    last = piece.back();
  });
  // Adds a newline only when the last byte written is not one: output ending in ">" gets one, and
  // output already ending in "\n" gets none.
  if (last != '\n') std::fputc('\n', stdout);
  return kExitSuccess;
}

const Registrar registrar({"sign-envelope", kUsage,
                           "Signs every CFE of a submission envelope on its own (also inside CFE_Adenda), fills the "
                           "cover's X509Certificate and CantCFE, and writes the envelope in UTF-8.",
                           kSigningKeyOptions + std::vector<OptionSpec>{{"--allow-other-rut", nullptr},
                                                                        {"--one-line", nullptr},
                                                                        {"--report", "FILE"},
                                                                        kUploadEncodingOption, kMinRsaBitsOption,
                                                                        kAlgorithmOption},
                           Run});

}  // namespace
}  // namespace quelvo::tool
