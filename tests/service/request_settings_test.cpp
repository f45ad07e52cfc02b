#include "service/request_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/charset.h"

namespace quelvo {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "<unset>";
}

// A request's settings hold for the request and the process's own come back
// afterwards, so nothing of one request reaches the next; other variables of
// the request never enter the environment.
TEST(RequestSettings, StandForTheRequestOnly) {
  ::setenv("QUELVO_CONFIG_DIR", "/process/dir", 1);
  ::unsetenv("QUELVO_MAX_BODY");
  ::unsetenv("PATH_INFO");
  const char* variables[] = {"QUELVO_CONFIG_DIR=/request/dir", "QUELVO_MAX_BODY=10", "PATH_INFO=/setdata",
                             "QUELVO_BROKEN", nullptr};
  {
    TRequestSettings settings(variables);
    EXPECT_EQ(Env("QUELVO_CONFIG_DIR"), "/request/dir");
    EXPECT_EQ(Env("QUELVO_MAX_BODY"), "10");
    EXPECT_EQ(Env("PATH_INFO"), "<unset>");
    EXPECT_EQ(Env("QUELVO_BROKEN"), "<unset>");
  }
  EXPECT_EQ(Env("QUELVO_CONFIG_DIR"), "/process/dir");
  EXPECT_EQ(Env("QUELVO_MAX_BODY"), "<unset>");
  ::unsetenv("QUELVO_CONFIG_DIR");
}

// The ANSI code page follows the setting of the request in hand.
TEST(RequestSettings, AnsiCodePageFollowsTheRequest) {
  ::unsetenv("QUELVO_ANSI_CODEPAGE");
  EXPECT_EQ(AnsiToUnicode("\xC0"), u"\u00C0");
  const char* cyrillic[] = {"QUELVO_ANSI_CODEPAGE=windows-1251", nullptr};
  {
    TRequestSettings settings(cyrillic);
    EXPECT_EQ(AnsiToUnicode("\xC0"), u"\u0410");
  }
  EXPECT_EQ(AnsiToUnicode("\xC0"), u"\u00C0");
}

}  // namespace
}  // namespace quelvo
