// A command invoked by the page: its name, its argument object and the one
// answer it is owed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/app.h"

namespace orvane::shell {

// Delivers the answer to the page: a JSON value, or an error message that the
// page sees as the rejection value. Callable once, from any thread.
using Reply = std::function<void(Result<Json>)>;

struct Invocation {
  std::string command;
  Json args;  // always an object
  Reply reply;
  AppHandle app;
};

// Returns whether it recognised the command; when it did, it took over the
// reply and owes it. Otherwise the invocation is left untouched.
using CommandDispatcher = std::function<bool(Invocation&)>;

}  // namespace orvane::shell
