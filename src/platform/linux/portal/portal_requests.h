// The portal answers each call through a Request object's Response signal.
// This keeps one portal client's requests in flight: each is subscribed to
// before its call is made (so the answer cannot come first), and dropped
// when answered or given up.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::portal {

class PortalRequests {
 public:
  // `step` names the call answered (its method name); `code` is the portal's
  // (0 done, 1 the user said no, 2 anything else); `results` is borrowed.
  using Answer = std::function<void(const std::string& step, guint32 code, GVariant* results)>;

  // `connection` is borrowed and outlives this; `what` names the client in logs.
  PortalRequests(GDBusConnection* connection, std::string_view interface, const char* what, Answer on_answer);
  ~PortalRequests();
  PortalRequests(const PortalRequests&) = delete;
  PortalRequests& operator=(const PortalRequests&) = delete;

  // Calls `method` with `parameters` (a floating GVariant, consumed), whose
  // options carry `token` as their handle_token. `on_call_done` (with
  // `data`) hears the call's own reply: the request's path, or a failure.
  void call(const char* method, GVariant* parameters, std::string_view token, GAsyncReadyCallback on_call_done,
            gpointer data);
  // Gives up every request in flight: their answers, should they come, are ignored.
  void forget();
  bool empty() const { return pending_.empty(); }

 private:
  static void on_response(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                          GVariant* parameters, gpointer self);
  void answer(const std::string& path, guint32 code, GVariant* results);

  struct Pending {
    std::string path;
    std::string step;
    guint subscription = 0;
  };
  GDBusConnection* connection_;
  std::string interface_;
  const char* what_;
  Answer on_answer_;
  std::vector<Pending> pending_;  // main thread
};

}  // namespace orvane::portal
