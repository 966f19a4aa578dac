// The edge between the page and the command bodies: a body runs elsewhere
// (a worker, the clipboard lane) and its outcome, including whatever it
// throws, becomes the page's answer.
#pragma once

#include <functional>

#include "shell/command.h"
#include "shell/result.h"

namespace orvane::app {

// A task that runs `body` and answers `reply` with null or its error.
std::function<void()> answering(std::function<Status()> body, shell::Reply reply);

// Runs `body` on the application's worker pool and answers the invocation.
void answer_on_worker(shell::Invocation& invocation, std::function<Status()> body);

}  // namespace orvane::app
