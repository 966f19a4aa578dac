// The running instance's end of the line that other Orvane processes call
// (the command line, a second start): exported on the session bus next to
// the application's own name.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "shell/result.h"

namespace orvane::platform {

struct InstanceRequests {
  std::function<void()> toggle;           // main thread, returns at once
  std::function<void()> history_changed;  // main thread, returns at once
  // Runs on the caller's choice of thread and answers through `done`
  // (callable from any thread).
  std::function<void(std::string content_type, std::string content, std::function<void(Status)> done)> copy;
  std::function<void(bool paused, std::function<void(Status)> done)> set_capture_paused;
};

// Exports the object on `bus`; the requests must outlive the connection's
// use of it (the application's life). Answers whether the export worked.
Status export_instance_service(GDBusConnection* bus, InstanceRequests requests);

}  // namespace orvane::platform
