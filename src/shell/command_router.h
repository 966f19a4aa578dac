// Routes each command from the page: shell facilities ("plugin:sql|load")
// through the permission table, everything else to the application's
// dispatcher. Every invocation is answered exactly once.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "shell/command.h"
#include "shell/shell.h"

namespace orvane::shell {

class CommandRouter {
 public:
  using Spawn = std::function<void(std::function<void()>)>;

  CommandRouter(std::vector<Plugin> plugins, CommandDispatcher dispatcher,
                std::function<bool(std::string_view)> is_permitted, Spawn spawn);

  void route(Invocation invocation) const;

 private:
  void route_plugin(Invocation& invocation) const;

  std::vector<Plugin> plugins_;
  CommandDispatcher dispatcher_;
  std::function<bool(std::string_view)> is_permitted_;
  Spawn spawn_;
};

}  // namespace orvane::shell
