// The page's SQL reaches its own database only: statements that would read
// or write another file are refused before they run, and no file appears.
#include <gtest/gtest.h>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

class OtherFilesTest : public LoadedBridgeTest {};

TEST_F(OtherFilesTest, AttachDetachAndVacuumIntoAreRefused) {
  const auto other = dir.path() / "other.db";
  raw_exec(other, "CREATE TABLE secrets (v); INSERT INTO secrets VALUES ('s');");
  const auto copy = dir.path() / "copy.db";
  const struct {
    std::string query;
    const char* error;
  } cases[] = {
      {"ATTACH DATABASE '" + other.string() + "' AS other", "not authorized"},
      {"ATTACH '" + (dir.path() / "new.db").string() + "' AS fresh", "not authorized"},
      {"DETACH DATABASE main", "not authorized"},
      {"VACUUM INTO '" + copy.string() + "'", "authorization denied"},
  };
  for (const auto& c : cases) {
    const auto error = call_error(bridge, "execute", {{"db", kUrl}, {"query", c.query}});
    EXPECT_NE(error.find(c.error), std::string::npos) << c.query << ": " << error;
  }
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.db"));
  // The database itself still answers.
  EXPECT_EQ(select("SELECT 1 AS one"), nlohmann::json::parse(R"([{"one":1}])"));
}

}  // namespace
}  // namespace orvane::sql::test_support
