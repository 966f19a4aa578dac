// The shell facilities Orvane installs, in installation order.
#pragma once

#include <vector>

#include "shell/shell.h"

namespace orvane::app {

std::vector<shell::Plugin> install_facilities();

}  // namespace orvane::app
