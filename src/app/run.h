// Assembles the whole application on the platform shell and runs it.
#pragma once

namespace orvane::app {

// Answers the process exit status.
int run(int argc, char** argv);

}  // namespace orvane::app
