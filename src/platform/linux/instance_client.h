// The client end of the line to the running instance, over the session bus.
#pragma once

#include <memory>
#include <string>

#include "shell/instance_link.h"

namespace orvane::platform {

// `bus_name` is the application identifier the instance owns.
std::unique_ptr<shell::InstanceLink> connect_instance_link(const std::string& bus_name);

}  // namespace orvane::platform
