// Where the database lives, from the environment.
#include "sql/config_dir.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace orvane::sql {
namespace {

// Sets or unsets variables for one test and restores them afterwards.
class ScopedEnv {
 public:
  // Remembers only the value a variable had before its first change, so setting the same name
  // twice cannot replace the original with an intermediate value. A null value unsets the
  // variable.
  void set(const char* name, const char* value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      // nullopt marks a variable that was absent. The destructor turns it back into unsetenv
      // rather than setting an empty value.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

struct EnvCase {
  const char* name;
  const char* orvane_config_dir;
  const char* xdg_config_home;
  const char* home;
  const char* expected;
};
void PrintTo(const EnvCase& param, std::ostream* out) { *out << param.name; }

class SqlConfigDirTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(SqlConfigDirTest, ResolvesFromEnvironment) {
  const auto& param = GetParam();
  // Declared before the three sets, so the variables are put back when the test ends, whatever it
  // expects.
  ScopedEnv env;
  // All three variables are written in every case, with nullptr unsetting them, so nothing from
  // the developer's own environment reaches default_config_dir.
  env.set("ORVANE_CONFIG_DIR", param.orvane_config_dir);
  env.set("XDG_CONFIG_HOME", param.xdg_config_home);
  env.set("HOME", param.home);
  EXPECT_EQ(default_config_dir(), std::filesystem::path(param.expected));
}

// ORVANE_CONFIG_DIR is used as it stands. Otherwise app.orvane.Orvane is appended to
// XDG_CONFIG_HOME, or to HOME/.config, and empty or relative values are passed over. The lambda
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Environments, SqlConfigDirTest,
    ::testing::Values(EnvCase{"explicit_dir_wins", "/data/o", "/x", "/home/u", "/data/o"},
                      EnvCase{"xdg_config_home", nullptr, "/x/conf", "/home/u", "/x/conf/app.orvane.Orvane"},
                      EnvCase{"home_fallback", nullptr, nullptr, "/home/u", "/home/u/.config/app.orvane.Orvane"},
                      EnvCase{"empty_values_ignored", "", "", "/home/u", "/home/u/.config/app.orvane.Orvane"},
                      EnvCase{"relative_xdg_ignored", nullptr, "rel/conf", "/home/u",
                              "/home/u/.config/app.orvane.Orvane"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::sql
