// The page's channel to the core: commands arrive as script messages with a
// reply, events leave as calls of the page's event entry point.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <webkit2/webkit2.h>

#include "platform/linux/event_delivery.h"
#include "shell/command.h"
#include "shell/event_backlog.h"
#include "shell/shell.h"

namespace orvane::platform {

class PageBridge {
 public:
  using Route = std::function<void(shell::Invocation)>;

  // Commands go to `route`; the bridge itself answers nothing but malformed
  // messages.
  PageBridge(WebKitWebView* view, WebKitUserContentManager* content, shell::AppHandle app, Route route);

  // The "event" facility: listen, unlisten, emit and emit_to.
  shell::Plugin event_plugin();

  // Delivers an event to the page's listeners, or holds it until the page
  // first listens to it. Main thread only.
  void deliver(const std::string& event, const shell::EventPayload& payload);

  // The page's web process ended: its listeners are gone. Events are held
  // until the reloaded page listens again. Main thread only.
  void page_gone();

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle_message(JSCValue* value, WebKitScriptMessageReply* reply);
  Result<shell::Json> listen(const shell::Json& args);
  Result<shell::Json> unlisten(const shell::Json& args);
  void call_page(const std::string& event, const shell::EventPayload& payload);

  std::weak_ptr<shell::App> app_;
  shell::EventBacklog backlog_;
  Route route_;
  EventDelivery delivery_;
  std::mutex listeners_mutex_;
  std::map<std::string, std::set<int64_t>, std::less<>> listeners_;
};

}  // namespace orvane::platform
