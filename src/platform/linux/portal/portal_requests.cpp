/*
 * Tracks one portal client's calls in flight. `call` derives the Request path from the token,
 * subscribes to Response on it, records the entry and only then makes the D-Bus call.
 * `on_response` unpacks the signal, and `answer` matches it by path, drops the entry's
 * subscription and hands step, code and results to the owner's callback. `forget` unsubscribes
 * every entry, so any later Response finds nothing.
 */
#include "platform/linux/portal/portal_requests.h"

#include <algorithm>
#include <utility>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/guarded_call.h"
#include "platform/linux/portal/portal_names.h"

namespace orvane::portal {

PortalRequests::PortalRequests(GDBusConnection* connection, std::string_view interface, const char* what,
                               Answer on_answer)
    : connection_(connection), interface_(interface), what_(what), on_answer_(std::move(on_answer)) {}

PortalRequests::~PortalRequests() { forget(); }

void PortalRequests::call(const char* method, GVariant* parameters, std::string_view token,
                          GAsyncReadyCallback on_call_done, gpointer data) {
  const char* unique = g_dbus_connection_get_unique_name(connection_);
  Pending request{.path = request_path(unique ? unique : "", token), .step = method};
  request.subscription = g_dbus_connection_signal_subscribe(connection_, nullptr, kRequest.data(), "Response",
                                                            request.path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                            &PortalRequests::on_response, this, nullptr);
  pending_.push_back(std::move(request));
  // The reply must be a single object path; any other reply reaches `on_call_done` as an error,
  // and the timeout of -1 takes the connection's default.
  g_dbus_connection_call(connection_, kPortalBusName.data(), kPortalPath.data(), interface_.c_str(), method, parameters,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_call_done, data);
}

void PortalRequests::forget() {
  for (const auto& request : pending_) g_dbus_connection_signal_unsubscribe(connection_, request.subscription);
  pending_.clear();
}

void PortalRequests::on_response(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                                 GVariant* parameters, gpointer data) {
  auto* self = static_cast<PortalRequests*>(data);
  platform::run_guarded(
      [&] {
        // 2 is the catch-all failure code, kept unless the signal body fills it in.
        guint32 code = 2;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &code, &results);
        // The unpacked dictionary is a new reference, freed when this scope ends after `answer`
        // returns, which is why the callback only borrows it.
        platform::GVariantPtr owned(results);
        self->answer(path, code, results);
      },
      self->what_);
}

void PortalRequests::answer(const std::string& path, guint32 code, GVariant* results) {
  auto found = std::ranges::find(pending_, path, &Pending::path);
  if (found == pending_.end()) return;  // an answer to a request given up
  // The step is copied before erasing, since erasing invalidates `found`. The entry is gone before
  // the callback runs, so a callback that issues new calls or calls `forget` never sees it.
  const std::string step = found->step;
  g_dbus_connection_signal_unsubscribe(connection_, found->subscription);
  pending_.erase(found);
  on_answer_(step, code, results);
}

}  // namespace orvane::portal
