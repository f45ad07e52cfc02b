// The web module: its ordered action table with the default action, the
// dispatch of one request to one action, and the three actions' handlers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/certificate_cache.h"
#include "service/path_pattern.h"
#include "service/request_log.h"
#include "service/web_request.h"
#include "service/web_response.h"
#include "x509cert/x509_certificate.h"
#include "x509cert/x509_signer.h"
#include "xmldoc/xml_document.h"

namespace quelvo {

class TWebModule1;

// One entry of the action table.
struct TWebActionItem {
  using Handler = void (TWebModule1::*)(TWebActionItem& sender, TWebRequest& request,
                                        TWebResponse& response, bool& handled);
  std::u16string Name;
  TPathPattern PathInfo;
  bool Default = false;
  bool Enabled = true;
  Handler OnAction = nullptr;
};

class TWebModule1 {
 public:
  TWebModule1();
  TWebModule1(const TWebModule1&) = delete;
  TWebModule1& operator=(const TWebModule1&) = delete;

  const std::vector<TWebActionItem>& Actions() const { return actions_; }

  // Where the signing action keeps its certificate between requests; the
  // application's, which outlives the module. Without one, every signing
  // request loads the PKCS #12 file.
  void UseCertificateCache(TCertificateCache* cache) { certificates_ = cache; }

  // Where the request's log line is gathered: the dispatch names the route
  // and the status, an action that signs names its key. Without one,
  // nothing is recorded.
  void UseLogRecord(TRequestLogRecord* record) { log_record_ = record; }

  // The first enabled action whose path matches, else the default action.
  TWebActionItem& ActionFor(std::u16string_view path);

  // Runs the chosen action; an exception it raises becomes the "Internal
  // Application Error" page with status 500. Then sends the response to
  // `out` unless the action already did.
  void DispatchAction(TWebRequest& request, TWebResponse& response, TStream& out);

  void WebModule1FirmarAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response,
                              bool& handled);
  void WebModule1SetDataAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response,
                               bool& handled);
  void WebModule1GetDataAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response,
                               bool& handled);

 private:
  // The signing action's steps. Those that can fail for a reason the action
  // reports (rather than raises) return that report, in which a path or file
  // name is written as `shown` gives it (escaped for an HTML answer).
  using ShownValue = std::u16string (*)(std::u16string_view value);
  // Makes Cert and Signer afresh and loads the configured key into them.
  std::optional<std::u16string> FirmarPrepareSigner(ShownValue shown);
  std::optional<std::u16string> FirmarLoadConfiguration(std::u16string& filename, std::u16string& password,
                                                        ShownValue shown);
  std::optional<std::u16string> FirmarCheckCertificateFile(const std::u16string& filename, ShownValue shown);
  std::optional<std::u16string> FirmarLoadCertificate(const std::u16string& filename,
                                                      const std::u16string& password);
  void FirmarTakeDocument(TWebRequest& request);
  // The document posted as the body itself (an XML media type), answered
  // in UTF-8, with errors as plain text for programs.
  void FirmarDirect(TWebRequest& request, TWebResponse& response);

  std::vector<TWebActionItem> actions_;
  // The document the signing action fills and hands to the signer; it
  // parses without keeping white-space-only text.
  TXMLDocument xml;
  // Made by the signing action on every run; Cert may come from the cache.
  std::shared_ptr<TX509Certificate> Cert;
  std::unique_ptr<TX509Signer> Signer;
  TCertificateCache* certificates_ = nullptr;
  TRequestLogRecord* log_record_ = nullptr;
};

}  // namespace quelvo
