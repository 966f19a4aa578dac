// The two data-control protocols a compositor may offer: ext-data-control-v1
// and the older zwlr_data_control_manager_v1. The ext protocol is the wlr one
// made standard under new names, with the same requests and events in the
// same order, so one code path speaks both: only the interface descriptions
// differ.
#pragma once

#include <cstdint>
#include <optional>

struct wl_interface;
struct wl_proxy;

namespace orvane::wayland_clipboard {

struct DataControlProtocol {
  // The name under which the compositor announces the manager global.
  const char* manager_name;
  const wl_interface* manager;
  const wl_interface* device;
  const wl_interface* source;
  const wl_interface* offer;
  // The highest manager version we bind. Version 1 of both carries all we
  // use but the primary selection, which the wlr one adds in version 2 (bound
  // only by the watcher of selected text).
  uint32_t version;
  // The first manager version whose devices tell the primary selection.
  uint32_t primary_since;
};

const DataControlProtocol& ext_data_control();
const DataControlProtocol& wlr_data_control();

// The manager version to bind when the compositor offers `offered`: never
// above what we know, and with `with_primary` at least the first version that
// tells the primary selection; nothing when the compositor's is older.
std::optional<uint32_t> version_to_bind(const DataControlProtocol& protocol, uint32_t offered, bool with_primary);

// Request numbers, the same in both protocols (checked where the generated
// code is included).
namespace request {
constexpr uint32_t kManagerCreateDataSource = 0;
constexpr uint32_t kManagerGetDataDevice = 1;
constexpr uint32_t kManagerDestroy = 2;
constexpr uint32_t kDeviceSetSelection = 0;
constexpr uint32_t kDeviceDestroy = 1;
constexpr uint32_t kSourceOffer = 0;
constexpr uint32_t kSourceDestroy = 1;
constexpr uint32_t kOfferReceive = 0;
constexpr uint32_t kOfferDestroy = 1;
}  // namespace request

// Event listeners laid out as the generated ones, with untyped proxies so
// that one set of handlers serves both protocols.
struct DeviceListener {
  void (*data_offer)(void* data, wl_proxy* device, wl_proxy* offer);
  void (*selection)(void* data, wl_proxy* device, wl_proxy* offer);
  void (*finished)(void* data, wl_proxy* device);
  void (*primary_selection)(void* data, wl_proxy* device, wl_proxy* offer);
};

struct SourceListener {
  void (*send)(void* data, wl_proxy* source, const char* mime_type, int32_t fd);
  void (*cancelled)(void* data, wl_proxy* source);
};

struct OfferListener {
  void (*offer)(void* data, wl_proxy* offer, const char* mime_type);
};

}  // namespace orvane::wayland_clipboard
