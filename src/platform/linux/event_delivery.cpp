#include "platform/linux/event_delivery.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/guarded_call.h"

namespace orvane::platform {

struct EventDelivery::Sliced {
  std::string event;
  shell::EventPayload payload;
  std::string id;
  std::vector<std::string_view> slices;  // of *payload.text
  size_t next = 0;
};

EventDelivery::EventDelivery(WebKitWebView* view, Undelivered undelivered)
    : view_(view), undelivered_(std::move(undelivered)) {}

void EventDelivery::send(std::string event, shell::EventPayload payload) {
  waiting_.emplace_back(std::move(event), std::move(payload));
  send_next();
}

void EventDelivery::send_next() {
  while (!slicing_ && !waiting_.empty()) {
    auto [event, payload] = std::move(waiting_.front());
    waiting_.pop_front();
    if (payload.text && payload.text->size() >= kEventSliceBytes) {
      auto sliced = std::make_shared<Sliced>();
      sliced->slices = shell::utf8_slices(*payload.text, kEventSliceBytes);
      sliced->event = std::move(event);
      sliced->payload = std::move(payload);
      sliced->id = std::to_string(++last_id_);
      slicing_ = true;
      send_slice(std::move(sliced));
    } else {
      send_whole(event, payload);
    }
  }
}

void EventDelivery::send_whole(const std::string& event, const shell::EventPayload& payload) {
  // The payload travels as an argument, never spliced into script text.
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "event", "s", event.c_str());
  g_variant_dict_insert(&arguments, "payload", "s", payload.whole_json().c_str());
  // Unguarded: a page without its entry point (gone, still loading) fails
  // the call, and the event is held instead of vanishing.
  call("window.__orvaneEmit(event, payload);", g_variant_dict_end(&arguments), [this, event, payload](bool delivered) {
    if (!delivered) undelivered_(event, payload);
  });
}

void EventDelivery::send_slice(std::shared_ptr<Sliced> sliced) {
  const std::string_view slice = sliced->slices[sliced->next];
  const bool last = sliced->next + 1 == sliced->slices.size();
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "id", "s", sliced->id.c_str());
  g_variant_dict_insert_value(&arguments, "slice", g_variant_new_take_string(g_strndup(slice.data(), slice.size())));
  const char* body = "window.__orvaneTextSlice(id, slice);";
  if (last) {
    // WebKit takes strings and numbers as arguments; the count is a string
    // like the rest.
    g_variant_dict_insert(&arguments, "event", "s", sliced->event.c_str());
    g_variant_dict_insert(&arguments, "fields", "s", sliced->payload.json->c_str());
    g_variant_dict_insert(&arguments, "member", "s", sliced->payload.text_member.c_str());
    g_variant_dict_insert(&arguments, "slices", "s", std::to_string(sliced->slices.size()).c_str());
    body = "window.__orvaneEmitSliced(event, fields, member, id, slices, slice);";
  }
  call(body, g_variant_dict_end(&arguments), [this, sliced, last](bool delivered) {
    if (delivered && !last) {
      ++sliced->next;
      send_slice(sliced);
      return;
    }
    if (!delivered) undelivered_(sliced->event, sliced->payload);
    slicing_ = false;
    send_next();
  });
}

void EventDelivery::call(const char* body, GVariant* arguments, std::function<void(bool delivered)> done) {
  struct Pending {
    std::function<void(bool)> done;
  };
  auto* pending = new Pending{std::move(done)};
  webkit_web_view_call_async_javascript_function(
      view_, body, -1, arguments, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* raw = nullptr;
        GObjectPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
        const bool delivered = raw == nullptr;
        if (!delivered) {
          GErrorPtr error(raw);
          std::fprintf(stderr, "orvane: an event did not reach the page (%s); it is held for the next page\n",
                       error->message);
        }
        run_guarded([&] { pending->done(delivered); }, "event delivery");
      },
      pending);
}

}  // namespace orvane::platform
