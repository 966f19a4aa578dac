/*
 * Binds one toggle shortcut through the desktop's GlobalShortcuts portal on the session bus and
 * reports what happened as a (phase, trigger, problem) state. The constructor subscribes to portal
 * signals and watches the portal's bus name. Responses from PortalRequests arrive in
 * handle_response. bind starts a CreateSession request if the portal is up. That response's
 * session handle leads to BindShortcuts, whose answer sets Bound with the trigger the desktop
 * chose. Failed steps go through retry_later, which backs off from 1 to 60 seconds. The portal
 * appearing or vanishing drops the session. Only state_ is guarded by a mutex; the rest is changed
 * from the GLib callbacks.
 */
#include "platform/linux/portal/global_shortcuts_portal.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/guarded_call.h"
#include "platform/linux/portal/portal_names.h"

namespace orvane::portal {
namespace {

using platform::GErrorPtr;
using platform::GVariantPtr;

// Goes both to the debug log and to stderr, with an "orvane: " prefix.
void report(const std::string& line) {
  diagnostics::debug_log(line);
  fmt::print(stderr, "orvane: {}\n", line);
}

// Name used in log lines; "?" is returned only for a value outside the enum.
const char* phase_name(GlobalShortcutsPortal::Phase phase) {
  switch (phase) {
    case GlobalShortcutsPortal::Phase::Off: return "off";
    case GlobalShortcutsPortal::Phase::Waiting: return "waiting";
    case GlobalShortcutsPortal::Phase::Bound: return "bound";
    case GlobalShortcutsPortal::Phase::Unavailable: return "unavailable";
    case GlobalShortcutsPortal::Phase::Refused: return "refused";
  }
  return "?";
}

// The trigger the desktop reports for our shortcut in a list of
// (id, {description, trigger_description}).
std::string trigger_in(GVariant* shortcuts) {
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const gchar* id = nullptr;
  GVariant* properties = nullptr;
  std::string trigger;
  // "&s" borrows the id from the variant, while "@a{sv}" hands back a new reference, which the
  // next line takes ownership of.
  while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
    GVariantPtr owned(properties);
    const gchar* description = nullptr;
    if (std::string_view(id) == kToggleShortcutId &&
        g_variant_lookup(properties, "trigger_description", "&s", &description)) {
      // When several entries match, the last one wins; with none, the result stays empty.
      trigger = description;
    }
  }
  return trigger;
}

}  // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(std::function<void()> on_activated)
    : on_activated_(std::move(on_activated)) {
  GError* raw_error = nullptr;
  // Returns a new reference, or null with raw_error set.
  connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
  GErrorPtr error(raw_error);
  if (!connection_) {
    set_state(Phase::Unavailable, "", "No session bus, so no desktop portal");
    report(fmt::format("global shortcut portal: no session bus: {}", error ? error->message : "unknown error"));
    // Nothing else is set up, so the destructor returns early on the null connection.
    return;
  }
  // Each portal Response is passed on to handle_response with the method name that started it.
  requests_ = std::make_unique<PortalRequests>(
      connection_, kGlobalShortcuts, "global shortcut portal",
      [this](const std::string& step, guint32 code, GVariant* results) { handle_response(step, code, results); });
  // A null sender accepts the signal from any sender; only the interface, member and object path
  // are matched.
  activated_subscription_ = g_dbus_connection_signal_subscribe(
      connection_, nullptr, kGlobalShortcuts.data(), "Activated", kPortalPath.data(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      &GlobalShortcutsPortal::on_portal_signal, this, nullptr);
  changed_subscription_ = g_dbus_connection_signal_subscribe(
      connection_, nullptr, kGlobalShortcuts.data(), "ShortcutsChanged", kPortalPath.data(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &GlobalShortcutsPortal::on_portal_signal, this, nullptr);
  // Many desktops start the portal on its first use (D-Bus activation).
  closed_subscription_ = g_dbus_connection_signal_subscribe(connection_, nullptr, kSession.data(), "Closed", nullptr,
                                                            nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                            &GlobalShortcutsPortal::on_session_closed, this, nullptr);
  // AUTO_START asks the bus to start the portal. GIO calls either the appeared handler or the
  // vanished handler soon after the watch starts, so one of them always sets the first state.
  name_watch_ = g_bus_watch_name_on_connection(connection_, kPortalBusName.data(), G_BUS_NAME_WATCHER_FLAGS_AUTO_START,
                                               &GlobalShortcutsPortal::on_portal_appeared,
                                               &GlobalShortcutsPortal::on_portal_vanished, this, nullptr);
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
  if (!connection_) return;
  // Requests go first, then the watch and the subscriptions, and the connection is released last,
  // because every callback holds this.
  requests_.reset();
  if (name_watch_) g_bus_unwatch_name(name_watch_);
  g_dbus_connection_signal_unsubscribe(connection_, activated_subscription_);
  g_dbus_connection_signal_unsubscribe(connection_, changed_subscription_);
  g_dbus_connection_signal_unsubscribe(connection_, closed_subscription_);
  // Removes a pending retry so on_retry never runs on a destroyed object.
  if (retry_source_) g_source_remove(retry_source_);
  g_object_unref(connection_);
}

// wanted_ is kept even without a bus or a portal. Example: bind while the portal is down gives
// Waiting, and on_portal_appeared later starts the session with the stored trigger.
void GlobalShortcutsPortal::bind(std::string preferred_trigger) {
  wanted_ = std::move(preferred_trigger);
  if (!connection_) return;
  close_session();
  if (!portal_up_) {
    set_state(Phase::Waiting, "", "");
    return;
  }
  start_session();
}

void GlobalShortcutsPortal::release() {
  // With wanted_ empty, appearing, vanishing and retrying no longer start a session.
  wanted_.clear();
  close_session();
  if (connection_) set_state(Phase::Off, "", "");
}

GlobalShortcutsPortal::State GlobalShortcutsPortal::state() const {
  std::lock_guard lock(state_mutex_);
  // Returns a copy taken under the lock, the only member that state_mutex_ guards.
  return state_;
}

void GlobalShortcutsPortal::on_portal_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<GlobalShortcutsPortal*>(data);
        self->portal_up_ = true;
        diagnostics::debug_log(fmt::format("global shortcut portal: the desktop portal is up ({})", owner));
        // A portal that has restarted knows nothing of our old session.
        self->session_handle_.clear();
        self->forget_requests();
        if (!self->wanted_.empty()) self->start_session();
      },
      "global shortcut portal");
}

void GlobalShortcutsPortal::on_portal_vanished(GDBusConnection*, const gchar*, gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<GlobalShortcutsPortal*>(data);
        // Returns the previous value, which tells a portal that went away apart from one that was
        // never there.
        const bool was_up = std::exchange(self->portal_up_, false);
        self->session_handle_.clear();
        self->forget_requests();
        // Nothing was wanted, so the state is left as it was.
        if (self->wanted_.empty()) return;
        if (was_up) {
          report("global shortcut portal: the desktop portal went away; binding again when it is back");
          self->set_state(Phase::Waiting, "", "");
        } else {
          // No portal at start. It may still be started later (the name watch
          // sees it then), but until it is, the row says what to do instead.
          self->set_state(Phase::Unavailable, "", "No desktop portal is running");
        }
      },
      "global shortcut portal");
}

void GlobalShortcutsPortal::start_session() {
  // The counter makes each token new; for example, the first session uses "orvane_shortcuts_1" as
  // both its request token and its session token.
  const std::string token = fmt::format("orvane_shortcuts_{}", ++token_counter_);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
  set_state(Phase::Waiting, "", "");
  call_with_request("CreateSession", g_variant_new("(a{sv})", &options), token);
}

void GlobalShortcutsPortal::bind_shortcuts() {
  const std::string token = fmt::format("orvane_bind_{}", ++token_counter_);
  GVariantBuilder shortcut;
  g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string(kToggleShortcutDescription.data()));
  g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger", g_variant_new_string(wanted_.c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(sa{sv})", kToggleShortcutId.data(), &shortcut);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  diagnostics::debug_log(
      fmt::format("global shortcut portal: binding \"{}\" with {}", kToggleShortcutDescription, wanted_));
  call_with_request("BindShortcuts",
                    g_variant_new("(oa(sa{sv})sa{sv})", session_handle_.c_str(), &shortcuts, "", &options), token);
}

void GlobalShortcutsPortal::call_with_request(const char* method, GVariant* parameters, std::string token) {
  // requests_ exists only when a session bus was found; every path that reaches this runs only
  // after that.
  requests_->call(method, parameters, token, &GlobalShortcutsPortal::on_call_done, this);
}

void GlobalShortcutsPortal::on_call_done(GObject* source, GAsyncResult* result, gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<GlobalShortcutsPortal*>(data);
        GError* raw_error = nullptr;
        GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
        GErrorPtr error(raw_error);
        // The call's own reply is only the request path; the outcome arrives later as a Response.
        if (!error) return;  // the answer comes as the request's Response
        self->forget_requests();
        // These errors mean that the interface or the service is missing, so the state becomes
        // Unavailable with no retry; every other error schedules a retry.
        if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
            g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
            g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)) {
          self->set_state(Phase::Unavailable, "", "This desktop offers no global shortcuts to applications");
        } else {
          self->retry_later(fmt::format("The desktop portal failed: {}", error->message));
        }
      },
      "global shortcut portal");
}

void GlobalShortcutsPortal::handle_response(const std::string& step, guint32 code, GVariant* results) {
  // Response code 1 means the user cancelled; other non-zero codes mean the request failed.
  if (code == 1) {
    set_state(Phase::Refused, "", "The desktop was asked for the shortcut and said no");
    return;
  }
  if (code != 0) {
    retry_later("The desktop portal could not bind the shortcut");
    return;
  }
  if (step == "CreateSession") {
    const gchar* handle = nullptr;
    // The handle is accepted typed either as a string or as an object path.
    if (!g_variant_lookup(results, "session_handle", "&s", &handle) &&
        !g_variant_lookup(results, "session_handle", "&o", &handle)) {
      set_state(Phase::Refused, "", "The desktop portal made no shortcut session");
      return;
    }
    session_handle_ = handle;
    bind_shortcuts();
    return;
  }
  // Any step other than CreateSession is taken as the BindShortcuts answer.
  GVariantPtr shortcuts(g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
  // A success resets the backoff, so the next failure waits 1 s again.
  retry_delay_s_ = 0;
  set_state(Phase::Bound, shortcuts ? trigger_in(shortcuts.get()) : std::string(), "");
}

void GlobalShortcutsPortal::retry_later(const std::string& why) {
  set_state(Phase::Refused, "", why);
  forget_requests();
  session_handle_.clear();
  // The state is set to Refused first, but no second timer is added while one is pending, nor when
  // nothing is wanted or the portal is down.
  if (retry_source_ || wanted_.empty() || !portal_up_) return;
  // The delay goes 0→1, then doubles with a cap at 60: 1, 2, 4, 8, 16, 32, 60, 60 seconds.
  retry_delay_s_ = retry_delay_s_ == 0 ? 1 : std::min(retry_delay_s_ * 2, 60u);
  diagnostics::debug_log(fmt::format("global shortcut portal: binding again in {} s", retry_delay_s_));
  retry_source_ = g_timeout_add_seconds(retry_delay_s_, &GlobalShortcutsPortal::on_retry, this);
}

gboolean GlobalShortcutsPortal::on_retry(gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<GlobalShortcutsPortal*>(data);
        // Cleared first, because returning G_SOURCE_REMOVE destroys the source.
        self->retry_source_ = 0;
        // Checked again because a bind, a release or a portal change may have come in during the
        // wait.
        if (!self->wanted_.empty() && self->portal_up_ && self->session_handle_.empty() && self->requests_->empty()) {
          self->start_session();
        }
      },
      "global shortcut portal");
  return G_SOURCE_REMOVE;
}

void GlobalShortcutsPortal::on_session_closed(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                                              const gchar*, GVariant*, gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<GlobalShortcutsPortal*>(data);
        // The Closed subscription matches any path, so only our own session handle counts.
        if (self->session_handle_.empty() || self->session_handle_ != path) return;
        report("global shortcut portal: the desktop closed our shortcut session; binding again");
        self->session_handle_.clear();
        self->retry_later("The desktop closed the shortcut session");
      },
      "global shortcut portal");
}

void GlobalShortcutsPortal::on_portal_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                             const gchar* member, GVariant* parameters, gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<GlobalShortcutsPortal*>(data);
        const gchar* session = nullptr;
        if (std::string_view(member) == "Activated") {
          const gchar* id = nullptr;
          guint64 timestamp = 0;
          GVariant* options = nullptr;
          g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, &timestamp, &options);
          GVariantPtr owned(options);
          // Signals for other sessions or other shortcut ids are ignored.
          if (self->session_handle_ != session || std::string_view(id) != kToggleShortcutId) return;
          diagnostics::debug_log("global shortcut portal: activated");
          if (self->on_activated_) self->on_activated_();
          return;
        }
        GVariant* shortcuts = nullptr;
        g_variant_get(parameters, "(&o@a(sa{sv}))", &session, &shortcuts);
        GVariantPtr owned(shortcuts);
        // ShortcutsChanged updates the shown trigger when the desktop reassigns it.
        if (self->session_handle_ == session) self->set_state(Phase::Bound, trigger_in(shortcuts), "");
      },
      "global shortcut portal");
}

void GlobalShortcutsPortal::close_session() {
  forget_requests();
  if (session_handle_.empty() || !connection_) return;
  // Sent without waiting for a reply; the handle is cleared whatever the outcome.
  g_dbus_connection_call(connection_, kPortalBusName.data(), session_handle_.c_str(), kSession.data(), "Close", nullptr,
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  session_handle_.clear();
}

void GlobalShortcutsPortal::forget_requests() {
  if (requests_) requests_->forget();
}

void GlobalShortcutsPortal::set_state(Phase phase, std::string trigger, std::string problem) {
  {
    std::lock_guard lock(state_mutex_);
    // A state identical to the current one is neither stored nor logged.
    if (state_.phase == phase && state_.trigger == trigger && state_.problem == problem) return;
    state_ = {.phase = phase, .trigger = trigger, .problem = problem};
  }
  // Built outside the lock. Example: phase Bound with trigger "Ctrl+Space" and no problem gives
  // "global shortcut portal: bound trigger=Ctrl+Space".
  const std::string line =
      fmt::format("global shortcut portal: {}{}{}", phase_name(phase), trigger.empty() ? "" : " trigger=" + trigger,
                  problem.empty() ? "" : ": " + problem);
  // Only problem states reach stderr; the rest go to the debug log alone.
  if (phase == Phase::Refused || phase == Phase::Unavailable) {
    report(line);
  } else {
    diagnostics::debug_log(line);
  }
}

}  // namespace orvane::portal
