#include "app/facilities.h"

namespace orvane::app {

std::vector<shell::Plugin> install_facilities() {
  // Only the SQL bridge is provided. The others are named so the permission
  // table can let the page reach them, and answer that they are not
  // available: nothing in Orvane calls them.
  return {
      {.name = "opener", .handle = nullptr},
      {.name = "sql", .handle = nullptr},
      {.name = "clipboard-manager", .handle = nullptr},
      {.name = "global-shortcut", .handle = nullptr},
      {.name = "autostart", .handle = nullptr},
      {.name = "positioner", .handle = nullptr},
  };
}

}  // namespace orvane::app
