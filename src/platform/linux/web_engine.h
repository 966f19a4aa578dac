// The web engine behind the panel: one context tuned for a single small
// local page, and the web view that shows it.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/config.h"

namespace orvane::platform {

// Picks how the web process hands its frames to the window. Call after the
// display is open and before the first web view exists.
void choose_web_renderer();

WebKitWebContext* create_web_context(const shell::AppConfig& config, bool automation);

// A view that loads only our own page: navigation elsewhere and new windows
// are refused.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content, bool automation,
                               bool transparent);

// Lets a WebDriver session drive `view` (only when automation is allowed).
void automate_with(WebKitWebContext* context, WebKitWebView* view);

void load_page(WebKitWebView* view, const std::string& path);

}  // namespace orvane::platform
