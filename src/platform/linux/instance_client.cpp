#include "platform/linux/instance_client.h"

#include <gio/gio.h>

#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "platform/linux/gobject_ptr.h"

namespace orvane::platform {
namespace {

using shell::InstanceError;
using shell::InstanceStatus;
using Kind = InstanceError::Kind;

constexpr int kTimeoutMs = static_cast<int>(shell::kAnswerDeadline.count());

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
    return call("Copy", g_variant_new("(ss)", content_type.c_str(), content.c_str()));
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

  InstanceStatus call(const char* method, GVariant* parameters) {
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    if (!bus) {
      GErrorPtr error(raw);
      if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
      return std::unexpected(InstanceError{Kind::NotRunning, "Orvane is not running (no session bus)"});
    }
    // Without a holder there is nothing to wait for; the call would start
    // nobody, as the name is not activatable.
    GVariant* reply = g_dbus_connection_call_sync(bus.get(), bus_name_.c_str(), shell::kInstanceObjectPath,
                                                  shell::kInstanceInterface, method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kTimeoutMs, nullptr, &raw);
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
