#include "platform/settings.h"

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/exception.h"

namespace quelvo {
namespace {

// A request's QUELVO_* parameters stand in for the process's own in the
// request's value only; its other variables (HOME, systemd's) are no settings.
TEST(Settings, ARequestOverridesOnlyItsOwnValue) {
  const char* environment[] = {"QUELVO_CONFIG_DIR=/process/dir", "HOME=/home/q", "QUELVO_BROKEN", nullptr};
  const Settings process = Settings::FromVariables(environment);
  EXPECT_EQ(process.config_dir, "/process/dir");
  EXPECT_EQ(process.home, "/home/q");

  const char* variables[] = {"QUELVO_CONFIG_DIR=/request/dir", "QUELVO_MAX_BODY=10", "PATH_INFO=/setdata",
                             "HOME=/elsewhere", "LISTEN_FDS=1", "QUELVO_MAX_BODY=20", nullptr};
  Settings request = process.WithRequest(variables);
  EXPECT_EQ(request.config_dir, "/request/dir");
  EXPECT_EQ(request.max_body, "20");
  EXPECT_EQ(request.home, "/home/q");
  EXPECT_EQ(request.listen_fds, "");
  EXPECT_EQ(process.config_dir, "/process/dir");
  EXPECT_EQ(process.max_body, "");
}

TEST(Settings, SizesWithTheirUnitsAndTheNameInTheError) {
  Settings settings;
  EXPECT_EQ(settings.Size(&Settings::max_body, 7), 7u);
  struct Case { const char* text; std::uint64_t value; };
  for (const Case& c : {Case{"0", 0}, Case{"10", 10}, Case{"1k", 1024}, Case{"2M", 2u << 20}, Case{"1g", 1u << 30}}) {
    settings.max_body = c.text;
    EXPECT_EQ(settings.Size(&Settings::max_body, 7), c.value) << c.text;
  }
  for (const char* bad : {"lots", "1T", "k", "1kk", "-1", "99999999999999999999", "17179869184G"}) {
    settings.max_pfx = bad;
    try {
      settings.Size(&Settings::max_pfx, 7);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("QUELVO_MAX_PFX is not a size: \"") + bad + "\"");
    }
  }
}

// The ANSI code page follows the settings in force, and nothing of a
// request's stays once it is answered.
TEST(Settings, AnsiCodePageFollowsTheSettingsInForce) {
  const std::u16string before = AnsiToUnicode("\xC0");
  Settings cyrillic;
  cyrillic.ansi_codepage = "windows-1251";
  {
    AnsiCodePageScope scope(cyrillic);
    EXPECT_EQ(AnsiToUnicode("\xC0"), u"\u0410");
    Settings unknown;
    unknown.ansi_codepage = "no-such-page";
    AnsiCodePageScope inner(unknown);
    EXPECT_EQ(AnsiToUnicode("\xC0"), u"\u00C0");
  }
  EXPECT_EQ(AnsiToUnicode("\xC0"), before);
}

}  // namespace
}  // namespace quelvo
