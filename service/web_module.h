// The web module: its ordered action table with the default action, the
// dispatch of one request to one action, and the actions' handlers: the
// three of the configuration and Firmar, and the operation routes (one file
// each, *_route.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x509cert/certificate_cache.h"
#include "service/key_ring.h"
#include "service/route_settings.h"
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
  // The one method the action takes ("POST", "GET"); empty for any. Another
  // method is answered 405 with an Allow header, and the action is not run.
  std::u16string Method;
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
  // The key files read so far, for a persistent process; none by default.
  void UseKeyFileCache(TKeyFileCache* cache) { key_files_ = cache; }
  // Which company key has which RUT, for a persistent process; none by
  // default, and then a choice by RUCEmisor looks at every key.
  void UseCompanyKeyIndex(TCompanyKeyIndex* index) { company_keys_ = index; }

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
  // The operation routes: a CFE stamped and signed (/cfe), a document signed
  // for the tax authority (/dgi), the SOAP message of the tax authority
  // (/soap/dgi), the fiscal complement encrypted (/complement), signatures
  // verified (/verify) and the state of the signing key (/health).
  void WebModule1CfeAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response, bool& handled);
  void WebModule1DgiAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response, bool& handled);
  void WebModule1SoapDgiAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response,
                               bool& handled);
  void WebModule1ComplementAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response,
                                  bool& handled);
  void WebModule1VerifyAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response,
                              bool& handled);
  // A submission envelope with every CFE signed and its cover filled
  // (/envelope).
  void WebModule1EnvelopeAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response,
                                bool& handled);
  void WebModule1HealthAction(TWebActionItem& sender, TWebRequest& request, TWebResponse& response,
                              bool& handled);

 private:
  void AddRoute(std::u16string name, std::u16string_view path, std::u16string method,
                TWebActionItem::Handler handler);
  // The keys of the configuration directory, loaded through the cache.
  TKeyring Keys(const TRouteSettings& settings) const;
  // Makes Cert and Signer afresh and loads the key `name` ("" the default)
  // into Cert, recording it in the request log; the report
  // when the key cannot sign. A company key's report names it.
  std::optional<std::u16string> LoadSigningKey(const TRouteSettings& settings, const std::string& name,
                                               TShownValue shown = nullptr);
  // The same with a key loaded already.
  std::optional<std::u16string> UseSigningKey(const TRouteSettings& settings, TLoadedKey key);
  // The request's ?algorithm= first (400 for an unknown name); then the
  // same, but when `name` is empty the company key whose RUT is
  // `ruc_emisor` (one key, at most one look at each of its files) is taken
  // before the default key; the report raised as ERouteFailure 500, and so
  // is a key under the RSA floor.
  void RequireSigningKey(const TWebRequest& request, const TRouteSettings& settings, const std::string& name,
                         std::u16string_view ruc_emisor = {});
  // The document of a signing route, parsed as the matching quelvo-tool
  // command parses its file, then the key chosen for it (the RUCEmisor
  // rule only when `by_rut`) and loaded.
  void PrepareDocumentAndKey(TWebRequest& request, unsigned parse_options, bool by_rut);

  // The signing action's steps. The key is the one the request names, else
  // the default key; the report when it cannot sign, with the file names in
  // it written as `shown` gives them.
  std::optional<std::u16string> FirmarPrepareSigner(TWebRequest& request, TShownValue shown);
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
  TKeyFileCache* key_files_ = nullptr;
  TCompanyKeyIndex* company_keys_ = nullptr;
  TRequestLogRecord* log_record_ = nullptr;
};

}  // namespace quelvo
