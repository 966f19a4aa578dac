#include "platform/linux/instance_service.h"

#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include "platform/linux/gobject_ptr.h"
#include "shell/instance_link.h"

namespace orvane::platform {
namespace {

constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="app.orvane.Orvane.Instance">
    <method name="Ping"/>
    <method name="Toggle"/>
    <method name="HistoryChanged"/>
    <method name="SetCapturePaused">
      <arg type="b" name="paused" direction="in"/>
    </method>
    <method name="Copy">
      <arg type="s" name="content_type" direction="in"/>
      <arg type="s" name="content" direction="in"/>
    </method>
    <method name="CopyFromFile">
      <arg type="s" name="content_type" direction="in"/>
      <arg type="h" name="content" direction="in"/>
    </method>
  </interface>
</node>)xml";

struct OwnedFd {
  int fd;
  explicit OwnedFd(int owned) : fd(owned) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { ::close(fd); }
};

Result<std::string> read_whole_file(int fd) {
  std::string content;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
  char piece[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::string("cannot read the entry handed over: ") + std::strerror(errno));
    if (got == 0) return content;
    content.append(piece, static_cast<size_t>(got));
  }
}

// Answers a call whose work ran elsewhere; GDBus sends answers from any
// thread. Drops the reference taken when the work was handed over.
void answer(GDBusMethodInvocation* invocation, const Status& done) {
  if (done) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, done.error().c_str());
  }
  g_object_unref(invocation);
}

// Reads the handed-over file on a thread of its own, so a large entry never
// stalls the main loop, then copies as Copy does. Owns `fd`.
// What a read file hands back to the main loop.
struct ReadCopy {
  std::function<void(std::string, std::string, std::function<void(Status)>)> copy;
  std::string type;
  std::string content;
  std::function<void(Status)> done;
};

// Reads the handed-over file on a thread of its own, so a large entry never
// stalls the main loop, then copies on the main loop as Copy does (the
// requests expect it there). Owns `fd`.
void copy_from_file(InstanceRequests& requests, std::string type, int fd, std::function<void(Status)> done) {
  GMainContext* main_loop = g_main_context_ref_thread_default();
  auto work = std::make_unique<ReadCopy>(ReadCopy{requests.copy, std::move(type), {}, std::move(done)});
  std::thread([main_loop, fd, work = std::move(work)]() mutable {
    const OwnedFd owned{fd};
    try {
      auto content = read_whole_file(owned.fd);
      if (!content) {
        work->done(fail(content.error()));
        g_main_context_unref(main_loop);
        return;
      }
      work->content = std::move(*content);
    } catch (const std::exception& error) {
      work->done(fail(std::string("cannot take the entry: ") + error.what()));
      g_main_context_unref(main_loop);
      return;
    }
    g_main_context_invoke_full(
        main_loop, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* read = static_cast<ReadCopy*>(data);
          read->copy(std::move(read->type), std::move(read->content), std::move(read->done));
          return G_SOURCE_REMOVE;
        },
        work.release(), [](gpointer data) { delete static_cast<ReadCopy*>(data); });
    g_main_context_unref(main_loop);
  }).detach();
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& requests = *static_cast<InstanceRequests*>(data);
  const std::string_view name(method);
  if (name == "Ping") {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "Toggle") {
    requests.toggle();
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "HistoryChanged") {
    requests.history_changed();
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "SetCapturePaused") {
    gboolean paused = FALSE;
    g_variant_get(parameters, "(b)", &paused);
    g_object_ref(invocation);
    requests.set_capture_paused(paused != FALSE, [invocation](Status done) { answer(invocation, done); });
  } else if (name == "Copy") {
    const gchar* type = nullptr;
    const gchar* content = nullptr;
    g_variant_get(parameters, "(&s&s)", &type, &content);
    g_object_ref(invocation);
    requests.copy(type, content, [invocation](Status done) { answer(invocation, done); });
  } else if (name == "CopyFromFile") {
    const gchar* type = nullptr;
    gint32 index = -1;
    g_variant_get(parameters, "(&sh)", &type, &index);
    GUnixFDList* files = g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(invocation));
    GError* raw = nullptr;
    const int fd = files ? g_unix_fd_list_get(files, index, &raw) : -1;  // our own duplicate
    if (fd < 0) {
      GErrorPtr error(raw);
      g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                    "CopyFromFile needs the content as a file descriptor");
      return;
    }
    g_object_ref(invocation);
    copy_from_file(requests, type, fd, [invocation](Status done) { answer(invocation, done); });
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method);
  }
}

}  // namespace

Status export_instance_service(GDBusConnection* bus, InstanceRequests requests) {
  GError* raw = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &raw);
  if (!node) {
    GErrorPtr error(raw);
    return fail(error->message);
  }
  static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
  auto* owned = new InstanceRequests(std::move(requests));
  const guint id = g_dbus_connection_register_object(
      bus, shell::kInstanceObjectPath, node->interfaces[0], &vtable, owned,
      [](gpointer d) { delete static_cast<InstanceRequests*>(d); }, &raw);
  g_dbus_node_info_unref(node);
  if (id == 0) {
    GErrorPtr error(raw);
    return fail(error->message);
  }
  return {};
}

}  // namespace orvane::platform
