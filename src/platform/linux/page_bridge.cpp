/*
 * Connects a WebKit view to the core in both directions. An incoming script message is turned into
 * JSON, checked for a {cmd, args} shape and handed to the route as an Invocation. That Invocation
 * carries a reply which answers on the main thread, and only once. For outgoing events, deliver
 * first asks the backlog whether to hold the event, then checks the listener map before calling
 * the page. listen, unlisten and page_gone keep that map, guarded by listeners_mutex_, in step
 * with the backlog.
 */
#include "platform/linux/page_bridge.h"

#include "base/json_text.h"

#include <memory>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/main_thread.h"

namespace orvane::platform {
namespace {

// Used both to register the handler and in the signal detail on the connect call, which spells the
// same name; the two must match.
constexpr const char* kHandlerName = "orvane";

// Messages from the page are bounded; anything larger is refused before it
// is parsed.
constexpr size_t kMaxMessageBytes = size_t{512} << 20;

// Deleter that makes ReplyPtr unref the reply when it is reset or destroyed.
struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

// Answers on the main thread, where WebKit must be called. The reply and the
// script context stay referenced until then.
shell::Reply make_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
  // Every copy of the returned function shares one pair: the reply to answer and the context in
  // which the JSON text is turned back into a JS value.
  auto shared = std::make_shared<std::pair<ReplyPtr, GObjectPtr<JSCContext>>>(
      ReplyPtr(webkit_script_message_reply_ref(reply)), GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context))));
  return [shared](Result<shell::Json> answer) {
    // Listing answers and read-back contents run to megabytes: the bulk writer.
    std::string text = answer ? base::to_json_text(*answer) : answer.error();
    const bool ok = answer.has_value();
    post_to_main([shared, ok, text = std::move(text)] {
      // The first answer resets the pointer, so a later call does nothing. A reply invoked twice
      // posts two tasks, and the second sees null and returns.
      if (!shared->first) return;  // answered already
      if (ok) {
        GObjectPtr<JSCValue> value(jsc_value_new_from_json(shared->second.get(), text.c_str()));
        webkit_script_message_reply_return_value(shared->first.get(), value.get());
      } else {
        webkit_script_message_reply_return_error_message(shared->first.get(), text.c_str());
      }
      // All the posted tasks run on the main thread, so this reset and the check above never run
      // at the same time.
      shared->first.reset();
    });
  };
}

}  // namespace

// delivery_ is declared after backlog_, so backlog_ already exists when the fallback lambda that
// uses it is stored.
PageBridge::PageBridge(WebKitWebView* view, WebKitUserContentManager* content, shell::AppHandle app, Route route)
    : app_(app),
      route_(std::move(route)),
      // An event that did not reach a listener is held for the page that
      // replaces this one.
      delivery_(view, [this](const std::string& event, const shell::EventPayload& payload) {
        backlog_.hold(event, payload);
      }) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr);
  g_signal_connect(content, "script-message-with-reply-received::orvane", G_CALLBACK(on_message), this);
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self) {
  static_cast<PageBridge*>(self)->handle_message(value, reply);
  // TRUE tells WebKit that the handler has taken the message and will answer through the reply.
  return TRUE;
}

void PageBridge::handle_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  // Built before any check, so every rejection below answers through the same main-thread reply
  // path.
  auto answer = make_reply(reply, jsc_value_get_context(value));
  // Indent 0 gives compact JSON; the result is null when the value cannot be serialized.
  GCharPtr json(jsc_value_to_json(value, 0));
  if (!json) {
    answer(fail("malformed message: not JSON"));
    return;
  }
  const std::string_view text(json.get());
  // The limit is 512 << 20 = 536,870,912 bytes.
  if (text.size() > kMaxMessageBytes) {
    answer(fail("message too large"));
    return;
  }
  // The final false turns off exceptions; bad text yields a discarded value that the next line
  // rejects.
  shell::Json message = shell::Json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    answer(fail("malformed message: expected {cmd, args}"));
    return;
  }
  // A missing args field becomes an empty object. An args field that is present but not an object
  // is passed on as it is.
  shell::Json args = message.value("args", shell::Json::object());
  auto app = app_.lock();
  // app_ is weak, so it cannot be locked once the app is being destroyed.
  if (!app) {
    answer(fail("the application is shutting down"));
    return;
  }
  // The reply moves into the Invocation; from here on the route must answer it.
  route_(shell::Invocation{
      .command = message["cmd"].get<std::string>(), .args = std::move(args), .reply = std::move(answer), .app = app});
}

shell::Plugin PageBridge::event_plugin() {
  // The handler captures the bridge's raw this, so it is valid only while the bridge exists.
  return {.name = "event", .handle = [this](std::string_view command, const shell::Json& args) -> Result<shell::Json> {
            if (command == "listen") return listen(args);
            if (command == "unlisten") return unlisten(args);
            // Both commands go to app->emit; any target argument is ignored. The payload defaults
            // to JSON null, and the call reports success even when the app is gone.
            if (command == "emit" || command == "emit_to") {
              if (!args.contains("event") || !args["event"].is_string()) return fail("missing event name");
              if (auto app = app_.lock())
                app->emit(args["event"].get<std::string>(), args.value("payload", shell::Json()));
              return shell::Json(nullptr);
            }
            return fail("plugin:event|" + std::string(command) + " not found");
          }};
}

Result<shell::Json> PageBridge::listen(const shell::Json& args) {
  if (!args.contains("event") || !args["event"].is_string()) return fail("invalid args: missing event name");
  if (!args.contains("handler") || !args["handler"].is_number_integer())
    return fail("invalid args: missing handler id");
  const int64_t id = args["handler"].get<int64_t>();
  const std::string event = args["event"].get<std::string>();
  {
    std::lock_guard lock(listeners_mutex_);
    // A set, so listening twice with one id keeps a single entry.
    listeners_[event].insert(id);
  }
  // Whatever was announced before the page first listened reaches it now;
  // the page registers its handler before it asks to listen.
  if (auto held = backlog_.listened(event); !held.empty()) {
    // Posted because call_page goes to WebKit, which is called from the main thread; the held
    // payloads go out in their stored order.
    post_to_main([this, event, held = std::move(held)] {
      for (const auto& payload : held) call_page(event, payload);
    });
  }
  return shell::Json(id);
}

Result<shell::Json> PageBridge::unlisten(const shell::Json& args) {
  if (!args.contains("event") || !args["event"].is_string()) return fail("invalid args: missing event name");
  if (!args.contains("eventId") || !args["eventId"].is_number_integer()) return fail("invalid args: missing eventId");
  std::lock_guard lock(listeners_mutex_);
  // An unknown event or id changes nothing. An emptied set stays in the map, and deliver treats an
  // empty set as having no listeners.
  if (auto it = listeners_.find(args["event"].get<std::string>()); it != listeners_.end()) {
    it->second.erase(args["eventId"].get<int64_t>());
  }
  return shell::Json(nullptr);
}

void PageBridge::deliver(const std::string& event, const shell::EventPayload& payload) {
  // When the backlog keeps the event, nothing is sent now.
  if (!backlog_.deliver_or_hold(event, payload)) return;
  {
    std::lock_guard lock(listeners_mutex_);
    auto it = listeners_.find(event);
    // The lock ends with this block, so call_page runs without holding the mutex.
    if (it == listeners_.end() || it->second.empty()) return;
  }
  call_page(event, payload);
}

void PageBridge::page_gone() {
  {
    std::lock_guard lock(listeners_mutex_);
    listeners_.clear();
  }
  // The backlog also forgets what was listened to, so events are held again until the reloaded
  // page listens.
  backlog_.forget_listeners();
}

void PageBridge::call_page(const std::string& event, const shell::EventPayload& payload) {
  // Whatever this send cannot hand to a listener comes back through the fallback set in the
  // constructor and lands in the backlog.
  delivery_.send(event, payload);
}

}  // namespace orvane::platform
