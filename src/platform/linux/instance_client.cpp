#include "platform/linux/instance_client.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "platform/linux/gobject_ptr.h"
#include "shell/result.h"

namespace orvane::platform {
namespace {

using shell::InstanceError;
using shell::InstanceStatus;
using Kind = InstanceError::Kind;

constexpr int kTimeoutMs = static_cast<int>(shell::kAnswerDeadline.count());

// The usual deadline plus time for the instance to put a large entry on the
// clipboard (an image is decoded first): a second for every 8 MiB.
int copy_deadline_ms(size_t bytes) { return kTimeoutMs + static_cast<int>(bytes / (size_t{8} << 20)) * 1000; }

// A file only this process and the one it is handed to can reach, holding
// `content`: a message on the bus carries at most 128 MiB, and text in a
// message ends at its first NUL; a file carries any bytes of any size.
Result<int> content_file(const std::string& content) {
  const int fd = ::memfd_create("orvane-copy", MFD_CLOEXEC);
  if (fd < 0) return fail(fmt::format("cannot hand the entry over: {}", std::strerror(errno)));
  std::string_view left = content;
  while (!left.empty()) {
    const ssize_t written = ::write(fd, left.data(), left.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const int error = errno;
      ::close(fd);
      return fail(fmt::format("cannot hand the entry over: {}", std::strerror(error)));
    }
    left.remove_prefix(static_cast<size_t>(written));
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string process_name(uint32_t pid) {
  std::ifstream comm(fmt::format("/proc/{}/comm", pid));
  std::string name;
  std::getline(comm, name);
  return name;
}

class DbusInstanceLink final : public shell::InstanceLink {
 public:
  explicit DbusInstanceLink(std::string bus_name) : bus_name_(std::move(bus_name)) {}

  InstanceStatus ping() override { return call("Ping", nullptr); }
  InstanceStatus toggle_panel() override { return call("Toggle", nullptr); }
  InstanceStatus history_changed() override { return call("HistoryChanged", nullptr); }
  InstanceStatus copy(const std::string& content_type, const std::string& content) override {
    auto fd = content_file(content);
    if (!fd) return std::unexpected(InstanceError{Kind::Refused, fd.error()});
    GObjectPtr<GUnixFDList> files(g_unix_fd_list_new_from_array(&*fd, 1));  // takes the descriptor
    return call("CopyFromFile", g_variant_new("(sh)", content_type.c_str(), 0), files.get(),
                copy_deadline_ms(content.size()));
  }
  InstanceStatus set_capture_paused(bool paused) override {
    return call("SetCapturePaused", g_variant_new("(b)", paused ? TRUE : FALSE));
  }

 private:
  // The bus daemon answers for the holder of the name even when the holder
  // itself is stopped.
  std::optional<uint32_t> holder_pid(GDBusConnection* bus) {
    GError* raw = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetConnectionUnixProcessID", g_variant_new("(s)", bus_name_.c_str()),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &raw);
    if (!reply) {
      g_clear_error(&raw);
      return std::nullopt;
    }
    uint32_t pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid;
  }

  std::string who(GDBusConnection* bus) {
    const auto pid = holder_pid(bus);
    return pid ? fmt::format("pid {}", *pid) : std::string("pid unknown");
  }

  InstanceStatus call(const char* method, GVariant* parameters, GUnixFDList* files = nullptr,
                      int timeout_ms = kTimeoutMs) {
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    if (!bus) {
      GErrorPtr error(raw);
      if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
      return std::unexpected(InstanceError{Kind::NotRunning, "Orvane is not running (no session bus)"});
    }
    // Without a holder there is nothing to wait for; the call would start
    // nobody, as the name is not activatable.
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus.get(), bus_name_.c_str(), shell::kInstanceObjectPath, shell::kInstanceInterface, method, parameters,
        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout_ms, files, nullptr, nullptr, &raw);
    if (reply) {
      g_variant_unref(reply);
      return {};
    }
    GErrorPtr error(raw);
    if (g_error_matches(raw, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(raw, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
      return std::unexpected(InstanceError{Kind::NotRunning, "Orvane is not running"});
    }
    if (g_error_matches(raw, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(raw, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
        g_error_matches(raw, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT)) {
      if (files) {
        // The content was handed over; only the answer is late. Saying the
        // copy failed could be false.
        return std::unexpected(InstanceError{
            Kind::NotAnswering, fmt::format("Orvane ({}) did not confirm the copy within {} s; it may still complete",
                                            who(bus.get()), timeout_ms / 1000)});
      }
      return std::unexpected(
          InstanceError{Kind::NotAnswering, fmt::format("Orvane is running ({}) but not answering", who(bus.get()))});
    }
    if (g_error_matches(raw, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
        g_error_matches(raw, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
        g_error_matches(raw, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE)) {
      const auto pid = holder_pid(bus.get());
      const std::string holder = pid ? fmt::format("pid {}, {}", *pid, process_name(*pid)) : std::string("pid unknown");
      return std::unexpected(InstanceError{
          Kind::Foreign,
          fmt::format("another program ({}) holds Orvane's bus name {}; quit it and try again", holder, bus_name_)});
    }
    GCharPtr remote(g_dbus_error_get_remote_error(raw));
    g_dbus_error_strip_remote_error(raw);
    return std::unexpected(InstanceError{Kind::Refused, raw->message});
  }

  std::string bus_name_;
};

}  // namespace

std::unique_ptr<shell::InstanceLink> connect_instance_link(const std::string& bus_name) {
  return std::make_unique<DbusInstanceLink>(bus_name);
}

}  // namespace orvane::platform
