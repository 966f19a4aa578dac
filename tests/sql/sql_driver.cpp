// orvane-sql-driver: the SQL bridge on standard input and output, one JSON
// request per line, one JSON answer per line, so the page's data functions
// can be tested against the real bridge without a web view.
//
//   in:  {"id":1,"cmd":"plugin:sql|load","args":{"db":"sqlite:orvane.db"}}
//   out: {"id":1,"ok":"sqlite:orvane.db"}  or  {"id":1,"error":"<message>"}
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "schema/migrations.h"
#include "sql/bridge.h"

namespace {

constexpr std::string_view kCommandPrefix = "plugin:sql|";

nlohmann::json answer(orvane::sql::Bridge& bridge, const std::string& line) {
  const auto request = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded() || !request.is_object()) {
    return {{"id", nullptr}, {"error", "malformed request: expected one JSON object per line"}};
  }
  const auto id = request.contains("id") ? request["id"] : nlohmann::json();
  const auto cmd = request.find("cmd");
  if (cmd == request.end() || !cmd->is_string() || !cmd->get_ref<const std::string&>().starts_with(kCommandPrefix)) {
    return {{"id", id}, {"error", "malformed request: cmd must be \"plugin:sql|<command>\""}};
  }
  const auto args = request.contains("args") ? request["args"] : nlohmann::json::object();
  const auto command = std::string_view(cmd->get_ref<const std::string&>()).substr(kCommandPrefix.size());
  auto result = bridge.handle(command, args);
  if (!result) return {{"id", id}, {"error", result.error()}};
  return {{"id", id}, {"ok", std::move(*result)}};
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  orvane::sql::Bridge bridge(orvane::sql::default_config_dir(), orvane::schema::migrations());
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string out;
    try {
      out = orvane::base::to_json_text(answer(bridge, line));
    } catch (const std::exception& error) {
      out = nlohmann::json{{"id", nullptr}, {"error", std::string("driver failed: ") + error.what()}}.dump(
          -1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::cout << out << '\n' << std::flush;
  }
  return 0;
}
