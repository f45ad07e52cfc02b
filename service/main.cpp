// The program entry: one request from the environment and standard input,
// one answer on standard output, exit code 0 whatever the answer; or, when
// started as a FastCGI application, the same for request after request.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/settings.h"
#include "platform/stream.h"
#include "service/fastcgi_server.h"
#include "service/systemd_listener.h"
#include "service/web_application.h"

#ifndef QUELVO_VERSION
#define QUELVO_VERSION "unknown"
#endif

namespace {

// Run by hand rather than by a web server: a web server sets
// GATEWAY_INTERFACE, and may pass a query string without "=" as arguments,
// which must never change what a request does.
bool RunByHand(int argc, char** argv, const quelvo::CgiVariables& variables, std::string_view option) {
  return argc == 2 && argv[1] == option && !variables("GATEWAY_INTERFACE");
}

}  // namespace

int main(int argc, char** argv, char** environment) {
  using namespace quelvo;
  const CgiVariables variables = VariableList(environment);
  if (RunByHand(argc, argv, variables, "--version")) {
    std::puts("quelvo " QUELVO_VERSION);
    return 0;
  }
  if (RunByHand(argc, argv, variables, "--help")) {
    std::puts("usage: quelvo          (started by a web server: CGI, or FastCGI with a listening socket\n"
              "                        as standard input or passed by systemd, LISTEN_FDS)\n"
              "       quelvo --version\n\nSee quelvo(8).");
    return 0;
  }
  // A server that hangs up early must not turn the answer into a crash.
  std::signal(SIGPIPE, SIG_IGN);
  TWebApplication application;
  application.CreateForm([] { return std::make_unique<TWebModule1>(); });
  const Settings& settings = Settings::Process();
  if (TakeSystemdListener(settings) || IsFastCgiListener()) return ServeFastCgi(application, settings);
  THandleStream input(STDIN_FILENO);
  THandleStream output(STDOUT_FILENO);
  application.Run(variables, settings, input, output);
  return 0;
}
