#include "service/fastcgi_server.h"

#include <fcgiapp.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/config_dir.h"
#include "service/config_file.h"
#include "service/fastcgi_stream.h"

namespace quelvo {
namespace {

// Gives the system back the free memory of a large request just answered:
// a large document's buffers and arena blocks would otherwise stay resident
// in every worker that ever signed one. Trimming after every request would
// make the next one fault in again the few pages it reuses, and even asking
// the allocator how much it holds free walks all its bins and merges its
// fast lists, which costs a small request more than a little; so only a
// request that read or wrote much asks, and the heap is trimmed only when
// the free memory it holds is worth giving back. A small request's memory
// is bounded by its expansion budget, far below what is worth returning.
void ReturnFreeMemory(std::uint64_t bytes_transferred) {
  constexpr std::uint64_t kLargeRequest = 256 * 1024;
  constexpr std::size_t kWorthReturning = 4 * 1024 * 1024;
  if (bytes_transferred < kLargeRequest) return;
  if (::mallinfo2().fordblks > kWorthReturning) ::malloc_trim(0);
}

}  // namespace

bool IsFastCgiListener() {
  // A socket with no peer is a listener; a pipe, a file or a connected
  // socket is standard CGI input. Asking the library instead would install
  // its signal handlers in CGI processes too.
  sockaddr_storage address;
  socklen_t length = sizeof address;
  return ::getpeername(STDIN_FILENO, reinterpret_cast<sockaddr*>(&address), &length) != 0 && errno == ENOTCONN;
}

int ServeFastCgi(TWebApplication& application, const Settings& process) {
  if (FCGX_Init() != 0) return 1;
  FCGX_Request request;
  if (FCGX_InitRequest(&request, STDIN_FILENO, 0) != 0) return 1;
  // A setdata killed before its rename left its temporary file, with the new
  // password in it; a persistent process starting (often after such a
  // kill) takes it away.
  RemoveConfigLeftovers(ConfigDir(process));
  while (FCGX_Accept_r(&request) >= 0) {
    std::uint64_t transferred = 0;
    {
      TFastCgiStream input(request.in);
      TFastCgiStream output(request.out);
      application.Run(VariableList(request.envp), process.WithRequest(request.envp), input, output);
      transferred = input.Transferred() + output.Transferred();
    }
    FCGX_Finish_r(&request);
    ReturnFreeMemory(transferred);
  }
  FCGX_Free(&request, 1);
  return 0;
}

}  // namespace quelvo
