#include "platform/user_message.h"

#include <cstdio>
#include <utility>

namespace quelvo {
namespace {

void WriteToStandardError(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

// The one piece of mutable process state here: the program is single-threaded
// and a caller replaces the handler before it signs.
UserMessageHandler& CurrentHandler() {
  static UserMessageHandler handler = WriteToStandardError;
  return handler;
}

}  // namespace

void ShowUserMessage(std::string_view message) { CurrentHandler()(message); }

UserMessageHandler SetUserMessageHandler(UserMessageHandler handler) {
  if (!handler) handler = WriteToStandardError;
  return std::exchange(CurrentHandler(), std::move(handler));
}

}  // namespace quelvo
