/*
 * Table-driven tests of parse_plugin_command. Input that starts with exactly "plugin:", in that
 * case, and holds a bar splits at the first bar into facility and command. Any other input gives
 * no value. Each case gives the expected pair, or nullopt when the parse must fail.
 */
#include "base/plugin_command.h"

#include <gtest/gtest.h>

namespace orvane::base {
namespace {

struct ParseCase {
  std::string name;
  std::string input;
  // nullopt means the parse must fail; otherwise first is the expected facility and second the
  // expected command.
  std::optional<std::pair<std::string, std::string>> parts;
};
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class PluginCommandParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PluginCommandParse, SplitsFacilityFromCommand) {
  const ParseCase& c = GetParam();
  const auto parsed = parse_plugin_command(c.input);
  // Presence is compared first, and the early return below keeps nullopt cases from dereferencing
  // either side.
  ASSERT_EQ(parsed.has_value(), c.parts.has_value());
  if (!parsed) return;
  EXPECT_EQ(parsed->facility, c.parts->first);
  EXPECT_EQ(parsed->command, c.parts->second);
}

using Parts = std::pair<std::string, std::string>;
// The generator uses each case's name as the test name, which is why the names are plain
// identifiers; EmptyParts shows that an empty facility and an empty command still parse.
INSTANTIATE_TEST_SUITE_P(Names, PluginCommandParse,
                         ::testing::Values(ParseCase{"Facility", "plugin:sql|load", Parts{"sql", "load"}},
                                           ParseCase{"DashedFacility", "plugin:clipboard-manager|read_text",
                                                     Parts{"clipboard-manager", "read_text"}},
                                           // Only the first bar separates; the rest belongs to the command.
                                           ParseCase{"SecondBar", "plugin:a|b|c", Parts{"a", "b|c"}},
                                           ParseCase{"EmptyParts", "plugin:|", Parts{"", ""}},
                                           ParseCase{"NoBar", "plugin:sql", std::nullopt},
                                           ParseCase{"AppCommand", "toggle_window", std::nullopt},
                                           ParseCase{"PrefixNotAtStart", "xplugin:sql|load", std::nullopt},
                                           ParseCase{"CaseMatters", "Plugin:sql|load", std::nullopt}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::base
