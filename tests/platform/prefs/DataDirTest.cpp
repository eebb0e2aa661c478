/*
 * Checks how defaultDataDir picks its folder from the environment: an absolute XDG_DATA_HOME
 * first, then .local/share under HOME, and an absolute path even with neither set. Each test
 * replaces both variables for its own scope through EnvOverride, so the machine's real settings do
 * not leak in and are put back afterwards.
 */
#include "platform/prefs/DataDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <ostream>
#include <string>

namespace bt {
namespace {

// Sets or clears an environment variable for one scope.
class EnvOverride {
 public:
  // The old value is copied at once, since the text getenv points to may change with the setenv
  // below. No value unsets the variable, while an empty string sets it to empty; the XdgUnset and
  // XdgEmpty cases need that difference.
  EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // A variable that did not exist before is removed again, not left empty.
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  // Holds the caller's pointer, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

struct DataDirCase {
  const char* name;
  std::optional<std::string> xdg;
  std::optional<std::string> home;
  std::string expected;
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const DataDirCase& c, std::ostream* os) { *os << c.name; }


class PrefsDataDir : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(PrefsDataDir, FollowsXdgThenHome) {
  const auto& c = GetParam();
  EnvOverride xdg("XDG_DATA_HOME", c.xdg);
  EnvOverride home("HOME", c.home);
  EXPECT_EQ(defaultDataDir(), std::filesystem::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsDataDir,
                         ::testing::Values(
                             DataDirCase{"XdgSet", "/x/data", "/home/u", "/x/data/burrowtide"},
                             DataDirCase{"XdgUnset", std::nullopt, "/home/u", "/home/u/.local/share/burrowtide"},
                             DataDirCase{"XdgEmpty", "", "/home/u", "/home/u/.local/share/burrowtide"},
                             DataDirCase{"XdgRelativeIsIgnored", "rel/data", "/home/u",
                                         "/home/u/.local/share/burrowtide"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real path depends on the account running the test, so just its shape is checked: absolute
// and ending in share/burrowtide.
TEST(PrefsDataDirNoHome, FallsBackToTheUserDatabase) {
  EnvOverride xdg("XDG_DATA_HOME", std::nullopt);
  EnvOverride home("HOME", std::nullopt);
  const auto dir = defaultDataDir();
  EXPECT_TRUE(dir.is_absolute()) << dir;
  EXPECT_EQ(dir.filename(), "burrowtide");
  EXPECT_EQ(dir.parent_path().filename(), "share");
}

}  // namespace
}  // namespace bt
