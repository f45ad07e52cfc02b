// The persistent mode: when the web server starts the program as a FastCGI
// application, one process answers request after request with the same
// application object, exactly as the CGI program answers its one request.
#pragma once

#include "service/web_application.h"

namespace quelvo {

// True when standard input is a listening socket, which is how a web server
// or spawner hands a FastCGI application its connections.
bool IsFastCgiListener();

// Accepts and answers requests until the listener fails or the process is
// asked to stop (SIGTERM). The request's variables come from the request
// alone, never from the process environment; its settings are `process`
// with the QUELVO_* parameters the request brings in their place. Returns
// the process's exit code.
int ServeFastCgi(TWebApplication& application, const Settings& process);

}  // namespace quelvo
