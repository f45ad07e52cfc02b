// Messages for the person using the library (a message box on a desktop):
// a replaceable callback that writes to standard error unless replaced.
#pragma once

#include <functional>
#include <string_view>

namespace quelvo {

using UserMessageHandler = std::function<void(std::string_view message)>;

// Shows one message (UTF-8) through the current handler.
void ShowUserMessage(std::string_view message);

// Installs `handler` (an empty one restores the standard-error default) and
// returns the previous one, so a caller can put it back.
UserMessageHandler SetUserMessageHandler(UserMessageHandler handler);

}  // namespace quelvo
