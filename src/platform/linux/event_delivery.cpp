/*
 * Delivers events to the page in order through a Caller that runs a page function asynchronously
 * and reports whether it arrived. Small payloads go in one call, and the queue moves straight on.
 * A text member of kEventSliceBytes or more is split into UTF-8 slices, sent one call at a time
 * with the next slice sent only after the last one arrived. Events behind a sliced one wait until
 * it finishes, which keeps their order. Any failed delivery hands the whole event to
 * `undelivered`.
 */
#include "platform/linux/event_delivery.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/guarded_call.h"

namespace orvane::platform {

// Shared by the callbacks of every slice, so the payload whose text the views point into lives
// until the last one runs.
struct EventDelivery::Sliced {
  std::string event;
  shell::EventPayload payload;
  std::string id;
  std::vector<std::string_view> slices;  // of *payload.text
  // Index of the slice to send next.
  size_t next = 0;
};

namespace {

// Calls a function of the page in `view` (which outlives the delivery: both
// belong to the window). The arguments travel as arguments, never spliced
// into script text.
void call_in_view(WebKitWebView* view, PageCall call, std::function<void(bool delivered)> done) {
  // Heap-owned and passed through the C callback's user data, then freed by the callback.
  struct Pending {
    std::function<void(bool)> done;
  };
  // The dictionary is ended into a single variant that carries every named argument.
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  for (auto& [name, value] : call.arguments) {
    g_variant_dict_insert_value(&arguments, name.c_str(), g_variant_new_string(value.c_str()));
    // The slice is the large one: give its memory back before the call.
    std::string().swap(value);
  }
  auto* pending = new Pending{std::move(done)};
  webkit_web_view_call_async_javascript_function(
      view, call.body, -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        // Takes ownership back, so the Pending is freed on every path out of the callback.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* raw = nullptr;
        GObjectPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
        // The call counts as delivered exactly when WebKit reported no error.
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

}  // namespace

// Binds the Caller to a real web view; the other constructor accepts any Caller.
EventDelivery::EventDelivery(WebKitWebView* view, Undelivered undelivered)
    : EventDelivery([view](PageCall call,
                           std::function<void(bool)> done) { call_in_view(view, std::move(call), std::move(done)); },
                    std::move(undelivered)) {}

EventDelivery::EventDelivery(Caller caller, Undelivered undelivered)
    : caller_(std::move(caller)), undelivered_(std::move(undelivered)) {}

void EventDelivery::send(std::string event, shell::EventPayload payload) {
  waiting_.emplace_back(std::move(event), std::move(payload));
  send_next();
}

void EventDelivery::send_next() {
  // Stops while a sliced event is in flight; its last callback restarts the loop.
  while (!slicing_ && !waiting_.empty()) {
    auto [event, payload] = std::move(waiting_.front());
    waiting_.pop_front();
    if (payload.text && payload.text->size() >= kEventSliceBytes) {
      auto sliced = std::make_shared<Sliced>();
      sliced->slices = shell::utf8_slices(*payload.text, kEventSliceBytes);
      sliced->event = std::move(event);
      sliced->payload = std::move(payload);
      // Ids count up from 1 and let the page group the slices of one event.
      sliced->id = std::to_string(++last_id_);
      // Set before the first slice is sent, so this loop exits after this event.
      slicing_ = true;
      send_slice(std::move(sliced));
    } else {
      send_whole(event, payload);
    }
  }
}

void EventDelivery::send_whole(const std::string& event, const shell::EventPayload& payload) {
  // Unguarded: a page without its entry point (gone, still loading) fails
  // the call, and the event is held instead of vanishing.
  caller_({"window.__orvaneEmit(event, payload);", {{"event", event}, {"payload", payload.whole_json()}}},
          [this, event, payload](bool delivered) {
            // Captured by value so the event survives until the callback, which may run after this
            // returns.
            if (!delivered) undelivered_(event, payload);
          });
}

void EventDelivery::send_slice(std::shared_ptr<Sliced> sliced) {
  const std::string_view slice = sliced->slices[sliced->next];
  // With a single slice, the first call is already the last and carries the emit arguments.
  const bool last = sliced->next + 1 == sliced->slices.size();
  PageCall call{"window.__orvaneTextSlice(id, slice);", {{"id", sliced->id}, {"slice", std::string(slice)}}};
  if (last) {
    // WebKit takes strings and numbers as arguments; the count is a string
    // like the rest.
    call.body = "window.__orvaneEmitSliced(event, fields, member, id, slices, slice);";
    call.arguments.emplace_back("event", sliced->event);
    call.arguments.emplace_back("fields", *sliced->payload.json);
    call.arguments.emplace_back("member", sliced->payload.text_member);
    call.arguments.emplace_back("slices", std::to_string(sliced->slices.size()));
  }
  // Each successful callback sends the next slice. A failure at any slice hands the whole original
  // payload on, not only the rest. Either way, the end of slicing restarts the queue.
  caller_(std::move(call), [this, sliced, last](bool delivered) {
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

}  // namespace orvane::platform
