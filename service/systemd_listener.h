// Socket activation: systemd (an Accept=no socket unit with the service's
// Sockets=, or systemd-socket-activate) passes the listening socket as
// descriptor 3 with LISTEN_FDS and LISTEN_PID, where a web server's spawner
// passes it as standard input.
#pragma once

#include "platform/settings.h"

namespace quelvo {

// When `settings` (the process's) say this process was given a listening
// socket that way, moves it to standard input, where the FastCGI loop
// listens. True when it did.
bool TakeSystemdListener(const Settings& settings);

}  // namespace quelvo
