// Binding the page's JSON values to $1, $2, ...
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// Binds each parameter by the number in its name ($N or ?N; a bare ? by its
// position), so a number used twice binds the same value both times and the
// order of appearance does not matter. `values` must be an array and must
// outlive the statement's execution: text is bound without copying.
// Values beyond the highest number used are ignored.
// A value {"held_capture": hash} binds the content held for that hash (see
// held_captures.h); `held` names the store and collects what was bound,
// which must stay alive until the statement has run.
class HeldCaptures;
struct HeldBindings {
  HeldCaptures* source = nullptr;
  std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> used;
};
Status bind_parameters(sqlite3_stmt* statement, const nlohmann::json& values, HeldBindings* held = nullptr);

}  // namespace orvane::sql
