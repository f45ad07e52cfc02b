/*
 * Runs one request through a fresh web module inside a scope that holds the settings' ANSI code
 * page. Input and output are wrapped in counting streams, so the log record gets byte totals on
 * every path. The registered factory makes the module, which is handed the application's
 * certificate, key-file and company-key caches and the log record before it dispatches. Failures
 * raised around the dispatch end in the start-up error page, and the log line is written after
 * success and failure alike.
 */
#include "service/web_application.h"

#include <cstdio>
#include <exception>

#include "platform/charset.h"
#include "platform/exception.h"
#include "platform/unicode.h"
#include "service/counting_stream.h"
#include "service/error_pages.h"
#include "service/request_log.h"

namespace quelvo {
namespace {

void WriteStartupError(TStream& output, const char* class_name, const char* message) {
  try {
    output.WriteBytes(StartupErrorResponse(class_name, message));
  } catch (const std::exception&) {
    // The client is gone; there is nobody left to tell.
  }
}

// QUELVO_LOG; a value it does not know logs at the info level, with a warning.
TLogLevel LogLevel(const Settings& settings) {
  try {
    return ParseLogLevel(settings.log);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quelvo: %s; logging at the info level\n", e.what());
    return TLogLevel::kInfo;
  }
}

}  // namespace

void TWebApplication::CreateForm(ModuleFactory factory) {
  // Registering the same factory again is accepted; only a different one raises.
  if (factory_ && factory_ != factory) throw Exception("Only one data module per application");
  factory_ = factory;
}

void TWebApplication::Run(const CgiVariables& variables, const Settings& settings, TStream& input,
                          TStream& output) {
  AnsiCodePageScope code_page(settings);
  TRequestTimer timer;
  TCountingStream counted_input(input), counted_output(output);
  TRequestLogRecord record;
  record.status = 500;  // unless the module answers
  try {
    if (!factory_) throw Exception("No web module class registered");
    TWebRequest request(variables, settings, counted_input);
    record.method = Utf16ToUtf8(request.Method());
    record.path = Utf16ToUtf8(request.PathInfo());
    record.content_type = Utf16ToUtf8(request.ContentType());
    TWebResponse response(request.ProtocolVersion());
    std::unique_ptr<TWebModule1> module = factory_();
    module->UseCertificateCache(&certificates_);
    module->UseKeyFileCache(&key_files_);
    module->UseCompanyKeyIndex(&company_keys_);
    module->UseLogRecord(&record);
    module->DispatchAction(request, response, counted_output);
  } catch (const EWriteError&) {
    // Standard output is closed: the answer cannot arrive anyway.
  } catch (const Exception& e) {
    WriteStartupError(counted_output, e.ClassName(), e.Message().c_str());
  } catch (const std::exception& e) {
    // Standard exceptions carry no class name of their own, so the page names them plain
    // "Exception".
    WriteStartupError(counted_output, "Exception", e.what());
  }
  // These are read after the catch blocks, so a failed request still logs the bytes read and
  // written, error page included.
  record.bytes_in = counted_input.Bytes();
  record.bytes_out = counted_output.Bytes();
  timer.Finish(record, LogLevel(settings));
}

}  // namespace quelvo
