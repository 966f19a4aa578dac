/*
 * Serves the embedded, Brotli-compressed page assets to WebKit through a custom URI scheme.
 * register_asset_scheme hands WebKit a heap SchemeData, which WebKit deletes through the destroy
 * callback. For each request, serve finds the asset by exact path and decompresses it into a heap
 * string owned by a GBytes. It then answers 200 with the asset's MIME type and the content
 * security policy, or fails with not found or invalid data.
 */
#include "platform/linux/asset_scheme.h"

#include <brotli/decode.h>

#include <string>
#include <vector>

#include "platform/linux/gobject_ptr.h"

namespace orvane::platform {
namespace {

struct SchemeData {
  // A view only: the assets must outlive the web context's use of the scheme.
  std::span<const shell::Asset> assets;
};

bool decompress(std::span<const uint8_t> compressed, std::string& out) {
  auto* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return false;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> owner(state,
                                                                                     &BrotliDecoderDestroyInstance);
  size_t available_in = compressed.size();
  const uint8_t* next_in = compressed.data();
  uint8_t buffer[64 * 1024];
  // Each round fills at most the 64 KiB buffer and appends what it wrote; a result asking for more
  // output loops again.
  for (;;) {
    size_t available_out = sizeof buffer;
    uint8_t* next_out = buffer;
    const auto result =
        BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return true;
    if (result == BROTLI_DECODER_RESULT_ERROR) return false;
    // All input was given at once, so a need for more input means the stream is truncated. On
    // failure, out may already hold part of the text.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return false;
  }
}

void finish_with_error(WebKitURISchemeRequest* request, int code, const char* message) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, code, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* data = static_cast<const SchemeData*>(user_data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";

  for (const shell::Asset& asset : data->assets) {
    if (asset.path != path) continue;
    auto* body = new std::string();
    // A damaged asset is answered with an error rather than with partial text.
    if (!decompress(asset.brotli, *body)) {
      delete body;
      finish_with_error(request, G_IO_ERROR_INVALID_DATA, "damaged embedded asset");
      return;
    }
    // The stream reads straight from the decompressed text, which the bytes
    // object frees once WebKit is done with it.
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
    // The stream keeps its own reference to the bytes, so this drops only ours; the size is read
    // before that.
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
    const std::string content_type(asset.mime_type);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    // The policy travels with every asset, so the document is bound by it
    // whichever file the engine reads it from.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
    return;
  }
  finish_with_error(request, G_IO_ERROR_NOT_FOUND, "not found");
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, std::span<const shell::Asset> assets) {
  // Freed by the destroy callback passed below, not here.
  auto* data = new SchemeData{assets};
  webkit_web_context_register_uri_scheme(context, kScheme, serve, data,
                                         [](gpointer d) { delete static_cast<SchemeData*>(d); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace orvane::platform
