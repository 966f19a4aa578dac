/*
 * Drives the RemoteDesktop portal from the main loop and types key combinations through it from
 * any thread. When the portal name appears, a chain of requests runs CreateSession, SelectDevices
 * for a keyboard (offering any saved restore token) and then Start, and each Response lands in
 * `handle_response`, which issues the next step. A successful Start keeps the restore token and
 * sets `started_`, clearing the problem text that `type` and `problem` read under `mutex_`. A
 * vanished portal or a closed session resets this state, and a closed session schedules a new
 * CreateSession two seconds later.
 */
#include "platform/linux/portal/remote_desktop_portal.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/guarded_call.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/portal/portal_names.h"

namespace orvane::portal {
namespace {

using platform::GErrorPtr;
using platform::GVariantPtr;

// Option values for `types` and `persist_mode`: only a keyboard, kept until the user revokes it.
constexpr guint32 kKeyboardDevice = 1;
constexpr guint32 kPersistUntilRevoked = 2;
// X key symbols of the keys we press.
constexpr guint32 kControlL = 0xffe3, kShiftL = 0xffe1, kAltL = 0xffe9, kSuperL = 0xffeb;
// How long one key may wait for the portal: a paste is not worth a frozen keyboard.
constexpr gint kKeyAnswerMs = 1000;

// Each problem goes both to the debug log and to stderr with the program's prefix.
void report(const std::string& line) {
  diagnostics::debug_log(line);
  fmt::print(stderr, "orvane: {}\n", line);
}

// Only the first line is read. A missing or unreadable file yields an empty token, which
// `select_devices` treats as none.
std::string read_token(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string token;
  std::getline(in, token);
  return token;
}

// A directory that cannot be made is ignored here and surfaces only as the stream failing, which
// is reported; the session carries on without a saved token.
void write_token(const std::filesystem::path& file, const std::string& token) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::trunc);
  out << token << '\n';
  if (!out) report(fmt::format("remote desktop portal: could not keep the restore token in {}", file.string()));
}

}  // namespace

RemoteDesktopPortal::RemoteDesktopPortal(std::filesystem::path token_file) : token_file_(std::move(token_file)) {
  GError* raw_error = nullptr;
  // Blocks the main thread until the session bus is reached or refused.
  connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
  GErrorPtr error(raw_error);
  // Without a bus nothing else is set up, and the destructor's early return depends on
  // `connection_` staying null in this case.
  if (!connection_) {
    set_problem("No session bus, so no desktop portal to paste through");
    return;
  }
  // Gives `type` a reason to report until the chain reaches Start.
  set_problem("The desktop has not yet allowed Orvane to type the paste key");
  requests_ = std::make_unique<PortalRequests>(
      connection_, kRemoteDesktop, "remote desktop portal",
      [this](const std::string& step, guint32 code, GVariant* results) { handle_response(step, code, results); });
  // One subscription covers Closed from every Session path; `on_session_closed` picks out ours.
  closed_subscription_ = g_dbus_connection_signal_subscribe(connection_, nullptr, kSession.data(), "Closed", nullptr,
                                                            nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                            &RemoteDesktopPortal::on_session_closed, this, nullptr);
  // AUTO_START lets the bus start the portal if needed. The appeared callback also fires when the
  // name already has an owner, which begins the chain.
  name_watch_ = g_bus_watch_name_on_connection(connection_, kPortalBusName.data(), G_BUS_NAME_WATCHER_FLAGS_AUTO_START,
                                               &RemoteDesktopPortal::on_portal_appeared,
                                               &RemoteDesktopPortal::on_portal_vanished, this, nullptr);
}

RemoteDesktopPortal::~RemoteDesktopPortal() {
  if (!connection_) return;
  // The requests unsubscribe first, while the connection they borrow is still held.
  requests_.reset();
  if (name_watch_) g_bus_unwatch_name(name_watch_);
  g_dbus_connection_signal_unsubscribe(connection_, closed_subscription_);
  if (retry_source_) g_source_remove(retry_source_);
  g_object_unref(connection_);
}

void RemoteDesktopPortal::on_portal_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<RemoteDesktopPortal*>(data);
        // `asked_` keeps a second chain from starting against the same portal instance; only a
        // vanish clears it.
        if (std::exchange(self->asked_, true)) return;
        self->create_session();
      },
      "remote desktop portal");
}

void RemoteDesktopPortal::on_portal_vanished(GDBusConnection*, const gchar*, gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<RemoteDesktopPortal*>(data);
        // A restarted portal knows nothing of our session: ask again when it is back.
        self->forget_requests();
        // Without a handle, `type` refuses to send keys into a session the next portal would not
        // know.
        self->session_handle_.clear();
        self->asked_ = false;
        {
          std::lock_guard lock(self->mutex_);
          self->started_ = false;
        }
        self->set_problem("No desktop portal is running to paste through");
      },
      "remote desktop portal");
}

void RemoteDesktopPortal::on_session_closed(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                                            const gchar*, GVariant*, gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<RemoteDesktopPortal*>(data);
        // Closed arrives for any session on the bus, so only our current handle counts; with no
        // handle, nothing matches.
        if (self->session_handle_.empty() || self->session_handle_ != path) return;
        self->session_handle_.clear();
        {
          std::lock_guard lock(self->mutex_);
          self->started_ = false;
        }
        // `asked_` stays true, so a reappearing portal does not start over; only the timer below
        // asks again, with at most one pending.
        self->set_problem("The desktop ended Orvane's keyboard session; asking again");
        // The desktop's service may be restarting: ask again a moment later.
        if (!self->retry_source_) self->retry_source_ = g_timeout_add_seconds(2, &RemoteDesktopPortal::on_retry, self);
      },
      "remote desktop portal");
}

gboolean RemoteDesktopPortal::on_retry(gpointer data) {
  platform::run_guarded(
      [&] {
        auto* self = static_cast<RemoteDesktopPortal*>(data);
        // Cleared first because returning G_SOURCE_REMOVE destroys the source, and the destructor
        // must not remove it again.
        self->retry_source_ = 0;
        // Starts over only if this portal instance was asked, no session has been made meanwhile
        // and no request is in flight. After a vanish, `asked_` is false and the next appearance
        // starts the chain instead.
        if (self->asked_ && self->session_handle_.empty() && self->requests_->empty()) self->create_session();
      },
      "remote desktop portal");
  return G_SOURCE_REMOVE;
}

void RemoteDesktopPortal::create_session() {
  // One counter serves all three steps, so every call gets a new Request path. For example, the
  // third call made uses "orvane_remote_3", and here the same token also names the session.
  const std::string token = fmt::format("orvane_remote_{}", ++token_counter_);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
  call("CreateSession", g_variant_new("(a{sv})", &options), token);
}

void RemoteDesktopPortal::forget_requests() {
  if (requests_) requests_->forget();
}

void RemoteDesktopPortal::call(const char* method, GVariant* parameters, const std::string& token) {
  requests_->call(method, parameters, token, &RemoteDesktopPortal::on_call_done, this);
}

void RemoteDesktopPortal::on_call_done(GObject* source, GAsyncResult* result, gpointer data) {
  platform::run_guarded(
      [&] {
        GError* raw_error = nullptr;
        // Only the immediate reply is checked: on success it holds the Request path, and the
        // outcome arrives later through `handle_response`.
        GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
        GErrorPtr error(raw_error);
        if (!error) return;
        auto* self = static_cast<RemoteDesktopPortal*>(data);
        self->set_problem(fmt::format("The desktop offers no remote keyboard to paste through: {}", error->message));
      },
      "remote desktop portal");
}

void RemoteDesktopPortal::handle_response(const std::string& step, guint32 code, GVariant* results) {
  // Any non-zero code ends the chain here with a problem text; `started_` is left as it was.
  if (code != 0) {
    set_problem(code == 1 ? "The desktop was asked to let Orvane type the paste key and said no"
                          : "The desktop portal could not give Orvane a keyboard");
    return;
  }
  if (step == "CreateSession") {
    const gchar* handle = nullptr;
    // The handle is accepted typed as either a string or an object path. `&` borrows it from
    // `results`, so it is copied into `session_handle_` before `results` is freed.
    if (!g_variant_lookup(results, "session_handle", "&s", &handle) &&
        !g_variant_lookup(results, "session_handle", "&o", &handle)) {
      set_problem("The desktop portal made no remote desktop session");
      return;
    }
    session_handle_ = handle;
    // Each successful step issues the next: CreateSession leads to SelectDevices, and
    // SelectDevices leads to Start.
    select_devices();
  } else if (step == "SelectDevices") {
    start();
  } else if (step == "Start") {
    const gchar* token = nullptr;
    // An empty token counts as none, so it never overwrites a saved one.
    const bool kept = g_variant_lookup(results, "restore_token", "&s", &token) && *token;
    if (kept) write_token(token_file_, token);
    {
      std::lock_guard lock(mutex_);
      // Both fields change under one lock, so no thread sees a started keyboard together with a
      // stale problem.
      started_ = true;
      problem_.clear();
    }
    diagnostics::debug_log(fmt::format("remote desktop portal: keyboard ready ({})",
                                       kept ? "restore token kept" : "the desktop gave no restore token"));
  }
}

void RemoteDesktopPortal::select_devices() {
  const std::string token = fmt::format("orvane_remote_{}", ++token_counter_);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kKeyboardDevice));
  g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
  // The file is read on every SelectDevices, so a token written by an earlier Start in this run is
  // offered when the session is made again.
  const std::string restore = read_token(token_file_);
  if (!restore.empty()) {
    g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(restore.c_str()));
  }
  diagnostics::debug_log(
      fmt::format("remote desktop portal: asking for the keyboard{}", restore.empty() ? "" : " with a restore token"));
  call("SelectDevices", g_variant_new("(oa{sv})", session_handle_.c_str(), &options), token);
}

void RemoteDesktopPortal::start() {
  const std::string token = fmt::format("orvane_remote_{}", ++token_counter_);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  // The empty string is the parent window identifier: no window is named for any permission
  // dialog.
  call("Start", g_variant_new("(osa{sv})", session_handle_.c_str(), "", &options), token);
}

void RemoteDesktopPortal::set_problem(std::string problem) {
  {
    std::lock_guard lock(mutex_);
    // The same text is reported once, until a different problem has been set.
    if (problem_ == problem) return;
    problem_ = problem;
  }
  // Reported after the lock is released, so logging never holds up `type` or `problem` on other
  // threads.
  report("remote desktop portal: " + problem);
}

std::string RemoteDesktopPortal::problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

Status RemoteDesktopPortal::notify_key(const std::string& session, guint32 keysym, bool pressed) {
  GError* raw_error = nullptr;
  // Blocks the calling thread for at most one second per key; waiting for the answer is what keeps
  // the keys in order.
  GVariantPtr reply(g_dbus_connection_call_sync(
      connection_, kPortalBusName.data(), kPortalPath.data(), kRemoteDesktop.data(), "NotifyKeyboardKeysym",
      g_variant_new("(oa{sv}iu)", session.c_str(), nullptr, static_cast<gint32>(keysym), pressed ? 1u : 0u), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kKeyAnswerMs, nullptr, &raw_error));
  GErrorPtr error(raw_error);
  // A null reply means an error or timeout; without a GError the text says there was no answer.
  if (!reply) return fail(fmt::format("the desktop did not take the key: {}", error ? error->message : "no answer"));
  return {};
}

Status RemoteDesktopPortal::type(const shell::Accelerator& keys) {
  {
    std::lock_guard lock(mutex_);
    // Until Start has succeeded, the current problem text becomes the failure.
    if (!started_) return fail(problem_);
  }
  // Only letters are needed (the paste key is V); their key symbols are
  // their ASCII codes.
  guint32 key = 0;
  // Only a single lowercase ASCII letter gets a key symbol: "v" gives 118, while "V", "F1" or an
  // empty key fail below.
  if (keys.key.size() == 1 && keys.key[0] >= 'a' && keys.key[0] <= 'z') key = static_cast<guint32>(keys.key[0]);
  if (key == 0) return fail(fmt::format("no key symbol for \"{}\"", keys.key));
  std::vector<guint32> held;
  // Modifiers are pressed in this fixed order and released in the reverse order.
  if (keys.modifiers & shell::kModCtrl) held.push_back(kControlL);
  if (keys.modifiers & shell::kModShift) held.push_back(kShiftL);
  if (keys.modifiers & shell::kModAlt) held.push_back(kAltL);
  if (keys.modifiers & shell::kModSuper) held.push_back(kSuperL);
  std::string session;
  // Read through `call_on_main` because `session_handle_` belongs to the main thread. An empty
  // handle means the session closed after `started_` was checked.
  platform::call_on_main([&] { session = session_handle_; });
  if (session.empty()) return fail("The desktop ended Orvane's keyboard session");
  // Each key waits for the answer to the one before: the portal may handle
  // calls on threads of its own, and keys passed on out of order type
  // something else (a V released before it was pressed).
  std::vector<guint32> pressed;
  Status typed;
  for (guint32 modifier : held) {
    // A failed press stops further presses; only modifiers that went through are recorded for
    // release.
    if (typed = notify_key(session, modifier, true); !typed) break;
    pressed.push_back(modifier);
  }
  // The key is released only if its press succeeded.
  if (typed && (typed = notify_key(session, key, true))) typed = notify_key(session, key, false);
  // Whatever happened, no modifier is left held down.
  for (auto modifier = pressed.rbegin(); modifier != pressed.rend(); ++modifier) {
    // Every recorded modifier is released even after a failure, and a failed release replaces the
    // result only if all before it succeeded, so the first error is the one returned. For example,
    // Ctrl+V with the V press failing still releases Ctrl and returns the V error.
    if (Status released = notify_key(session, *modifier, false); !released && typed) typed = released;
  }
  return typed;
}

}  // namespace orvane::portal
