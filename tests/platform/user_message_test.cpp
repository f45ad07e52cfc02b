/*
 * Checks that SetUserMessageHandler returns the handler it replaces, so that messages can go to a
 * lambda and the earlier handler can be put back afterwards.
 */
#include "platform/user_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelvo {
namespace {

TEST(UserMessage, ReplaceableHandlerAndRestore) {
  std::vector<std::string> seen;
  UserMessageHandler previous =
      SetUserMessageHandler([&](std::string_view m) { seen.emplace_back(m); });
  ShowUserMessage("one");
  ShowUserMessage("two");
  SetUserMessageHandler(previous);
  ShowUserMessage("to standard error");
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace quelvo
