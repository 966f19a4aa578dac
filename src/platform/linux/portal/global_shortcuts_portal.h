// The toggle shortcut bound through the desktop portal's GlobalShortcuts
// interface (KDE Plasma, GNOME 48+, Hyprland): a session is made, the one
// shortcut bound with our preferred trigger, and the portal's Activated
// signal runs `on_activated`. The desktop may choose another trigger or
// refuse; what it reports is kept for the settings row. When the portal goes
// away and comes back, or the desktop closes our session (its shortcut
// service restarted), the shortcut is bound again; a bind that fails for any
// reason but a refusal is tried again later.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/portal/portal_requests.h"

namespace orvane::portal {

class GlobalShortcutsPortal {
 public:
  enum class Phase {
    Off,          // nothing asked for
    Waiting,      // asked for; the portal has not answered yet
    Bound,        // the desktop reports a trigger (maybe none yet)
    Unavailable,  // no portal, or one without GlobalShortcuts
    Refused,      // the desktop or the user said no
  };
  struct State {
    Phase phase = Phase::Off;
    std::string trigger;  // as the desktop describes it ("Meta+V"); may be empty
    std::string problem;  // for Unavailable and Refused
  };

  // Main thread. `on_activated` runs on the main thread.
  explicit GlobalShortcutsPortal(std::function<void()> on_activated);
  ~GlobalShortcutsPortal();
  GlobalShortcutsPortal(const GlobalShortcutsPortal&) = delete;
  GlobalShortcutsPortal& operator=(const GlobalShortcutsPortal&) = delete;

  // Main thread: binds the shortcut with `preferred_trigger` ("LOGO+v"),
  // replacing an earlier binding; `release` drops it.
  void bind(std::string preferred_trigger);
  void release();

  // Any thread.
  State state() const;

 private:
  static void on_portal_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_portal_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_portal_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                               gpointer self);
  static void on_call_done(GObject* source, GAsyncResult* result, gpointer self);
  static void on_session_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                                gpointer self);
  static gboolean on_retry(gpointer self);
  // A failure that is not a refusal: try again later, waiting longer each time.
  void retry_later(const std::string& why);

  void start_session();
  void bind_shortcuts();
  void close_session();
  // Calls `method` of the GlobalShortcuts interface; its Response arrives at
  // `handle_response`.
  void call_with_request(const char* method, GVariant* parameters, std::string token);
  void handle_response(const std::string& step, guint32 code, GVariant* results);
  void set_state(Phase phase, std::string trigger, std::string problem);
  void forget_requests();

  std::function<void()> on_activated_;
  GDBusConnection* connection_ = nullptr;     // owned
  std::unique_ptr<PortalRequests> requests_;  // while connected
  guint name_watch_ = 0;
  guint activated_subscription_ = 0;
  guint changed_subscription_ = 0;
  guint closed_subscription_ = 0;
  guint retry_source_ = 0;
  unsigned retry_delay_s_ = 0;  // 0: no retry pending since the last success
  bool portal_up_ = false;
  std::string wanted_;          // preferred trigger; empty: released
  std::string session_handle_;  // ours while a session is open
  unsigned token_counter_ = 0;

  mutable std::mutex state_mutex_;
  State state_;
};

}  // namespace orvane::portal
