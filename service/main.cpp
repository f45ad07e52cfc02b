// The program entry: one request from the environment and standard input,
// one answer on standard output, exit code 0 whatever the answer; or, when
// started as a FastCGI application, the same for request after request.
#include <unistd.h>

#include <csignal>
#include <memory>

#include "platform/stream.h"
#include "service/fastcgi_server.h"
#include "service/web_application.h"

int main() {
  using namespace quelvo;
  // A server that hangs up early must not turn the answer into a crash.
  std::signal(SIGPIPE, SIG_IGN);
  TWebApplication application;
  application.CreateForm([] { return std::make_unique<TWebModule1>(); });
  if (IsFastCgiListener()) return ServeFastCgi(application);
  THandleStream input(STDIN_FILENO);
  THandleStream output(STDOUT_FILENO);
  application.Run(ProcessEnvironment(), input, output);
  return 0;
}
