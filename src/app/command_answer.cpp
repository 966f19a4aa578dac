/*
 * Wraps a command body in a task that runs it and answers the reply once: null when the body
 * succeeds, and its error when it fails or throws. answer_on_worker hands that task to the app's
 * worker pool.
 */
#include "app/command_answer.h"

#include <exception>

#include "shell/app.h"

namespace orvane::app {

std::function<void()> answering(std::function<Status()> body, shell::Reply reply) {
  return [body = std::move(body), reply = std::move(reply)] {
    Status outcome = fail("internal error");
    try {
      outcome = body();
    } catch (const std::exception& e) {
      outcome = fail(e.what());
    } catch (...) {
      outcome = fail("internal error");
    }
    if (outcome) {
      reply(nlohmann::json(nullptr));
    } else {
      reply(fail(outcome.error()));
    }
  };
}

void answer_on_worker(shell::Invocation& invocation, std::function<Status()> body) {
  invocation.app->spawn(answering(std::move(body), std::move(invocation.reply)));
}

}  // namespace orvane::app
