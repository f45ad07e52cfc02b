/*
 * Renders signature verification results as JSON text and loads trust anchors from a path.
 * VerificationJson writes the overall verdict from VerificationSucceeded, then one object per
 * signature through AppendSignature. AppendSignature nests the reference and manifest lists built
 * by AppendReferences, and the optional element-coverage verdict comes last. CFEVerificationJson
 * does the same for the per-document results of an envelope, and in both each entry of the top
 * array goes on its own line.
 */
#include "x509cert/verification_report.h"

#include <filesystem>

#include "platform/json_text.h"
#include "platform/unicode.h"
#include "x509cert/cfe_envelope_report.h"
#include "x509cert/distinguished_name.h"
#include "xmlsec/signature/x509_name_text.h"

namespace quelvo {
namespace {

// Returns empty text when the reference resolved to no node. A document node is named "the whole
// document", and any other node by its name.
std::string Covers(const TElXMLReferenceResult& reference) {
  if (!reference.covered) return "";
  if (reference.covered->NodeType() == ntDocument) return "the whole document";
  return Utf16ToUtf8(reference.covered->NodeName());
}

void AppendStringList(std::string& json, const std::vector<std::string>& items) {
  json += "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) json += ", ";
    AppendJsonString(json, items[i]);
  }
  json += "]";
}

void AppendReferences(std::string& json, const std::vector<TElXMLReferenceResult>& references) {
  json += "[";
  for (std::size_t r = 0; r < references.size(); ++r) {
    const TElXMLReferenceResult& reference = references[r];
    json += r ? ", {" : "{";
    AppendJsonField(json, "uri", Utf16ToUtf8(reference.uri));
    // Only the status Valid counts as valid; any other status writes false.
    json += reference.status == TElXMLReferenceStatus::Valid ? ", \"valid\": true" : ", \"valid\": false";
    json += ", ";
    AppendJsonField(json, "covers", Covers(reference));
    // The problem key is left out rather than written empty.
    if (!reference.problem.empty()) {
      json += ", ";
      AppendJsonField(json, "problem", reference.problem);
    }
    json += "}";
  }
  json += "]";
}

void AppendSignature(std::string& json, std::size_t index, const TElXMLSignatureResult& result) {
  // Indices in the JSON are 1-based: the first signature has index 1, and manifest reference
  // numbers get the same +1.
  json += "{\"index\": " + std::to_string(index + 1);
  json += result.valid ? ", \"valid\": true" : ", \"valid\": false";
  json += ", \"problems\": ";
  AppendStringList(json, result.problems);
  // Without a certificate the signature is reported untrusted. No trust_problem, subject, rut or
  // serial follow, since all of them come from the certificate.
  json += result.certificate && result.trust.trusted ? ", \"trusted\": true" : ", \"trusted\": false";
  if (result.certificate) {
    if (!result.trust.trusted) {
      json += ", ";
      AppendJsonField(json, "trust_problem", result.trust.reason);
    }
    const TElX509Certificate& certificate = *result.certificate;
    json += ", ";
    AppendJsonField(json, "subject", Utf16ToUtf8(DistinguishedNameText(certificate.SubjectAttributes())));
    json += ", ";
    AppendJsonField(json, "rut",
                    Utf16ToUtf8(ExtractRut(DistinguishedNameString(certificate.SubjectAttributes()))));
    json += ", ";
    AppendJsonField(json, "serial", Utf16ToUtf8(SerialNumberText(certificate.SerialNumber(), true)));
  }
  json += result.unchecked.empty() ? ", \"fully_checked\": true" : ", \"fully_checked\": false";
  json += ", \"unchecked\": ";
  AppendStringList(json, result.unchecked);
  json += ", \"warnings\": ";
  AppendStringList(json, result.warnings);
  json += ", \"references\": ";
  AppendReferences(json, result.references);
  json += ", \"manifests\": [";
  for (std::size_t m = 0; m < result.manifests.size(); ++m) {
    json += m ? ", {" : "{";
    json += "\"reference\": " + std::to_string(result.manifests[m].reference + 1) + ", \"references\": ";
    AppendReferences(json, result.manifests[m].references);
    json += "}";
  }
  json += "]}";
}


}  // namespace

void AddTrustedPath(TrustAnchors& anchors, const std::string& path) {
  std::error_code error;
  // The error_code overload does not throw. A missing or unreadable path gives false and is then
  // tried as a PEM file.
  if (std::filesystem::is_directory(path, error)) anchors.AddDirectory(path);
  else anchors.AddPemFile(path);
}

bool VerificationSucceeded(const std::vector<TElXMLSignatureResult>& results,
                           const std::optional<TElXMLElementCoverage>& element) {
  // Starting from a non-empty check makes an empty list fail: no signature means no success.
  bool all = !results.empty();
  for (const TElXMLSignatureResult& result : results)
    all = all && result.valid && result.unchecked.empty() && result.certificate && result.trust.trusted;
  return all && (!element || element->covered);
}

std::string VerificationJson(const std::vector<TElXMLSignatureResult>& results,
                             const std::optional<TElXMLElementCoverage>& element, const std::string& element_name) {
  std::string json = VerificationSucceeded(results, element) ? "{\"valid\": true" : "{\"valid\": false";
  json += ", \"signatures\": [";
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Each signature starts on a new line with two spaces of indent; with no signatures the array
    // stays "[]".
    json += i ? ",\n  " : "\n  ";
    AppendSignature(json, i, results[i]);
  }
  json += results.empty() ? "]" : "\n]";
  if (element) {
    json += ", \"element\": {";
    AppendJsonField(json, "name", element_name);
    json += element->covered ? ", \"covered\": true" : ", \"covered\": false";
    // The signature number is 1-based like the indices above; an uncovered element gets its
    // problem instead.
    if (element->covered) json += ", \"signature\": " + std::to_string(element->signature + 1);
    else {
      json += ", ";
      AppendJsonField(json, "problem", element->problem);
    }
    json += "}";
  }
  json += "}\n";
  return json;
}

std::string CFEVerificationJson(const std::vector<TCFEVerification>& results) {
  bool all = !results.empty();
  // As with signatures, an empty list gives "valid": false.
  for (const TCFEVerification& cfe : results) all = all && cfe.valid;
  std::string json = all ? "{\"valid\": true, \"cfe\": [" : "{\"valid\": false, \"cfe\": [";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const TCFEVerification& cfe = results[i];
    json += i ? ",\n  " : "\n  ";
    AppendCFEIdentityJson(json, cfe.index, cfe.tipo, cfe.serie, cfe.nro);
    json += cfe.valid ? ", \"valid\": true" : ", \"valid\": false";
    if (!cfe.valid) {
      json += ", ";
      AppendJsonField(json, "problem", cfe.problem);
    }
    json += ", \"warnings\": ";
    AppendStringList(json, cfe.warnings);
    json += "}";
  }
  // Gives "[]}" when empty; otherwise the closing bracket stands on its own line.
  json += results.empty() ? "]}\n" : "\n]}\n";
  return json;
}

}  // namespace quelvo
