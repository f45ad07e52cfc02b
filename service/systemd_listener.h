// Socket activation: systemd (an Accept=no socket unit with the service's
// Sockets=, or systemd-socket-activate) passes the listening socket as
// descriptor 3 with LISTEN_FDS and LISTEN_PID, where a web server's spawner
// passes it as standard input.
#pragma once

namespace quelvo {

// When this process was given a listening socket that way, moves it to
// standard input, where the FastCGI loop listens, and clears the variables
// so nothing started later takes them for its own. True when it did.
bool TakeSystemdListener();

}  // namespace quelvo
