// The web application: registers the web module class and runs the request
// cycle, from reading the request to the last byte: once in a CGI process,
// once per request in a persistent one. Only the signing certificate is
// kept from one request to the next.
#pragma once

#include <memory>

#include "platform/settings.h"
#include "platform/stream.h"
#include "x509cert/certificate_cache.h"
#include "service/web_module.h"
#include "service/web_request.h"

namespace quelvo {

class TWebApplication {
 public:
  using ModuleFactory = std::unique_ptr<TWebModule1> (*)();

  // Registers the application's web module class; registering a second,
  // different one raises "Only one data module per application".
  void CreateForm(ModuleFactory factory);

  // Reads the request from `variables` and `input`, lets a fresh module
  // answer it under `settings` (its ANSI code page in force meanwhile) and
  // writes the answer to `output`. A failure outside the action (reading the
  // request, creating the module) gets the start-up error page. Never raises.
  void Run(const CgiVariables& variables, const Settings& settings, TStream& input, TStream& output);

 private:
  ModuleFactory factory_ = nullptr;
  TCertificateCache certificates_;
  TKeyFileCache key_files_;
  TCompanyKeyIndex company_keys_;
};

}  // namespace quelvo
