#include "service/web_application.h"

#include <exception>

#include "platform/exception.h"
#include "service/error_pages.h"

namespace quelvo {
namespace {

void WriteStartupError(TStream& output, const char* class_name, const char* message) {
  try {
    output.WriteBytes(StartupErrorResponse(class_name, message));
  } catch (const std::exception&) {
    // The client is gone; there is nobody left to tell.
  }
}

}  // namespace

void TWebApplication::CreateForm(ModuleFactory factory) {
  if (factory_ && factory_ != factory) throw Exception("Only one data module per application");
  factory_ = factory;
}

void TWebApplication::Run(const CgiVariables& variables, TStream& input, TStream& output) {
  try {
    if (!factory_) throw Exception("No web module class registered");
    TWebRequest request(variables, input);
    TWebResponse response(request.ProtocolVersion());
    std::unique_ptr<TWebModule1> module = factory_();
    module->UseCertificateCache(&certificates_);
    module->DispatchAction(request, response, output);
  } catch (const EWriteError&) {
    // Standard output is closed: the answer cannot arrive anyway.
  } catch (const Exception& e) {
    WriteStartupError(output, e.ClassName(), e.Message().c_str());
  } catch (const std::exception& e) {
    WriteStartupError(output, "Exception", e.what());
  }
}

}  // namespace quelvo
