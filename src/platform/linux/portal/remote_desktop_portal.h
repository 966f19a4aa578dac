// Typing the paste key through the desktop portal's RemoteDesktop keyboard,
// for Wayland desktops without a virtual keyboard protocol (KDE Plasma,
// GNOME). The permission is asked once, at start: the session is made with
// persist_mode 2 and the restore token the desktop gives back is kept in a
// file beside the database, so later starts are not asked again.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/portal/portal_requests.h"
#include "shell/desktop_keys.h"
#include "shell/result.h"

namespace orvane::portal {

class RemoteDesktopPortal {
 public:
  // Main thread. Asks for the keyboard as soon as the portal runs, and again
  // whenever the portal has restarted. `token_file` keeps
  // the restore token.
  explicit RemoteDesktopPortal(std::filesystem::path token_file);
  ~RemoteDesktopPortal();
  RemoteDesktopPortal(const RemoteDesktopPortal&) = delete;
  RemoteDesktopPortal& operator=(const RemoteDesktopPortal&) = delete;

  // Any thread: presses and releases `keys` on the portal's keyboard. Fails,
  // saying why, while there is no started session.
  Status type(const shell::Accelerator& keys);

  // Any thread: empty once the keyboard is ours; otherwise why not (yet).
  std::string problem() const;

 private:
  static void on_call_done(GObject* source, GAsyncResult* result, gpointer self);
  static void on_portal_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_portal_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_session_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                                gpointer self);
  static gboolean on_retry(gpointer self);
  void create_session();
  void forget_requests();
  void call(const char* method, GVariant* parameters, const std::string& token);
  void handle_response(const std::string& step, guint32 code, GVariant* results);
  void select_devices();
  void start();
  void set_problem(std::string problem);
  // Any thread: presses or releases one key and waits for the portal's answer.
  Status notify_key(const std::string& session, guint32 keysym, bool pressed);

  std::filesystem::path token_file_;
  GDBusConnection* connection_ = nullptr;     // owned
  std::unique_ptr<PortalRequests> requests_;  // while connected; main thread
  guint name_watch_ = 0;
  guint closed_subscription_ = 0;
  guint retry_source_ = 0;
  bool asked_ = false;  // a session was asked for from the portal now running
  unsigned token_counter_ = 0;
  std::string session_handle_;  // main thread

  mutable std::mutex mutex_;
  bool started_ = false;  // guarded by mutex_
  std::string problem_;   // guarded by mutex_
};

}  // namespace orvane::portal
