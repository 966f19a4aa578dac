#include "platform/linux/keys/xlib.h"

#include <gtk/gtk.h>

#include <climits>
#include <memory>
#include <string>

#include "platform/linux/keys/x11_desktop_keys.h"

#include "clipboard/clipboard.h"
#include "clipboard/selection_watch.h"
#include "panel/placement.h"
#include "platform/linux/keys/focus_kept.h"
#include "platform/linux/keys/selection_served.h"
#include "platform/linux/keys/x11_focus.h"
#include "platform/linux/keys/x11_keys_display.h"
#include "platform/linux/keys/x11_paste_keys.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/tray/gdk_screen_info.h"
#include "platform/linux/tray/tray_item.h"

namespace orvane::x11_keys {

std::unique_ptr<X11DesktopKeys> X11DesktopKeys::create(std::function<bool(unsigned long)> is_own) {
  Display* display = gtk_x_display();
  if (display == nullptr) return nullptr;
  return std::unique_ptr<X11DesktopKeys>(new X11DesktopKeys(display, std::move(is_own)));
}

X11DesktopKeys::X11DesktopKeys(Display* display, std::function<bool(unsigned long)> is_own)
    : display_(display),
      is_own_(std::move(is_own)),
      grab_(std::make_unique<X11ShortcutGrab>()),
      hold_(std::make_unique<TypingHold>(display)) {}

Status X11DesktopKeys::grab_shortcut(const shell::Accelerator& combination,
                                     std::function<void(const shell::TrayIconEvent&)> on_press) {
  return platform::call_on_main([&]() -> Status {
    return grab_->grab(combination, [on_press = std::move(on_press)] {
      // The pointer stands in for the tray icon: the panel opens where the
      // user is looking.
      const auto pointer = linux_tray::pointer_position();
      const auto [x, y] = pointer.value_or(std::pair<double, double>{0, 0});
      on_press(linux_tray::click_at_point(std::string(panel::kAtPointerClickId), shell::MouseButton::Left, x, y));
    });
  });
}

void X11DesktopKeys::release_shortcut() {
  platform::call_on_main([&] { grab_->release(); });
}

std::optional<shell::ForeignWindow> X11DesktopKeys::focused_window() {
  return platform::call_on_main([&] { return focused_foreign_window(display_, is_own_); });
}

Result<bool> X11DesktopKeys::type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys) {
  return platform::call_on_main([&]() -> Result<bool> {
    const auto xid = static_cast<Window>(window.id);
    // Asked again only when the focus is elsewhere: a second request makes
    // a window manager raise and activate the window once more.
    if (!x_focus_within(xid) && !give_focus(display_, xid)) return false;
    served_before_paste_.store(selection_served_count());
    if (auto typed = hold_->let_through([&] { return type_combination(display_, keys); }); !typed) {
      return std::unexpected(typed.error());
    }
    return true;
  });
}

}  // namespace orvane::x11_keys

namespace orvane::x11_keys {

std::optional<shell::ForeignWindow> X11DesktopKeys::window_now(const shell::ForeignWindow& remembered) {
  return platform::call_on_main([&] { return window_as_now(display_, static_cast<Window>(remembered.id)); });
}

bool X11DesktopKeys::request_focus(const shell::ForeignWindow& window) {
  return platform::call_on_main([&] { return give_focus(display_, static_cast<Window>(window.id)); });
}

bool X11DesktopKeys::has_focus(const shell::ForeignWindow& window) {
  return platform::call_on_main([&] { return x_focus_within(static_cast<unsigned long>(window.id)); });
}

void X11DesktopKeys::hold_typing() {
  platform::call_on_main([&] { (void)hold_->start(); });
}

void X11DesktopKeys::release_typing() {
  platform::call_on_main([&] { hold_->release(); });
}

bool X11DesktopKeys::wait_until_pasted(std::chrono::milliseconds at_most) {
  return wait_selection_served_after(served_before_paste_.load(), at_most);
}

namespace {

constexpr guint kOwnMarkerInfo = 1;

// Serves PRIMARY's text, and counts the request so the paste knows when the
// terminal has taken it.
void serve_primary(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer text) {
  if (info == kOwnMarkerInfo) {
    // The marker says who owns the selection; it holds nothing.
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, reinterpret_cast<const guchar*>(""),
                           0);
    return;
  }
  const auto* held = static_cast<const std::string*>(text);
  gtk_selection_data_set_text(selection, held->data(), static_cast<gint>(held->size()));
  note_selection_served(true);
}

void forget_primary(GtkClipboard*, gpointer text) { delete static_cast<std::string*>(text); }

}  // namespace

Status X11DesktopKeys::copy_clipboard_to_primary() {
  // Read off the main thread: the clipboard service answers from what it
  // owns, but may have to ask another owner.
  auto clipboard = clipboard::open_system_clipboard();
  if (!clipboard) return fail(clipboard.error());
  auto text = (*clipboard)->get_text();
  if (!text) return fail("the clipboard holds no text: " + text.error());
  if (text->size() > static_cast<size_t>(INT_MAX)) return fail("the text is too long for the primary selection");
  return platform::call_on_main([&]() -> Status {
    // GTK owns PRIMARY for us and answers its requests on the main loop,
    // until another client takes the selection.
    GtkClipboard* primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    if (primary == nullptr) return fail("no primary selection on this display");
    static const GtkTargetEntry kTextTargets[] = {
        {const_cast<gchar*>("UTF8_STRING"), 0, 0},
        {const_cast<gchar*>("STRING"), 0, 0},
        {const_cast<gchar*>("TEXT"), 0, 0},
        {const_cast<gchar*>("text/plain;charset=utf-8"), 0, 0},
        // So a watcher that cannot see the owner (Wayland, through XWayland)
        // does not keep what we put here as a new selection.
        {const_cast<gchar*>(clipboard::kOwnSelectionType), 0, kOwnMarkerInfo},
    };
    // GTK frees the copy through forget_primary when PRIMARY changes hands.
    auto held = std::make_unique<std::string>(std::move(*text));
    if (!gtk_clipboard_set_with_data(primary, kTextTargets, G_N_ELEMENTS(kTextTargets), &serve_primary, &forget_primary,
                                     held.get())) {
      return fail("the primary selection could not be taken");
    }
    (void)held.release();
    return {};
  });
}

}  // namespace orvane::x11_keys
