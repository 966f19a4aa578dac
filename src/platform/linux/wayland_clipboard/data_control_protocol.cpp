/*
 * Ties the shared request numbers and untyped listener structs to the generated code of both
 * protocols at compile time, and builds one static description for each protocol. The
 * static_asserts turn a renumbered request or a resized listener into a build error rather than a
 * wrong message on the wire. version_to_bind picks the manager version from what the compositor
 * offers, the protocol's own ceiling and, when the primary selection is wanted, its first version.
 */
#include "platform/linux/wayland_clipboard/data_control_protocol.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <algorithm>

namespace orvane::wayland_clipboard {

// Requests are marshalled by number, so each shared number must equal the generated constant of
// both protocols or the wrong request would be sent.
static_assert(EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE == request::kManagerCreateDataSource);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE == request::kManagerGetDataDevice);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_DESTROY == request::kManagerDestroy);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION == request::kDeviceSetSelection);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_DESTROY == request::kDeviceDestroy);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_OFFER == request::kSourceOffer);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_DESTROY == request::kSourceDestroy);
static_assert(EXT_DATA_CONTROL_OFFER_V1_RECEIVE == request::kOfferReceive);
static_assert(EXT_DATA_CONTROL_OFFER_V1_DESTROY == request::kOfferDestroy);
static_assert(ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE == request::kManagerCreateDataSource);
static_assert(ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE == request::kManagerGetDataDevice);
static_assert(ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY == request::kManagerDestroy);
static_assert(ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION == request::kDeviceSetSelection);
static_assert(ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY == request::kDeviceDestroy);
static_assert(ZWLR_DATA_CONTROL_SOURCE_V1_OFFER == request::kSourceOffer);
static_assert(ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY == request::kSourceDestroy);
static_assert(ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE == request::kOfferReceive);
static_assert(ZWLR_DATA_CONTROL_OFFER_V1_DESTROY == request::kOfferDestroy);

// The untyped listeners must match the generated ones member for member.
static_assert(sizeof(DeviceListener) == sizeof(ext_data_control_device_v1_listener));
// Equal size means an equal count of function pointers, so the wlr device listener must also end
// with primary_selection.
static_assert(sizeof(DeviceListener) == sizeof(zwlr_data_control_device_v1_listener));
static_assert(sizeof(SourceListener) == sizeof(ext_data_control_source_v1_listener));
static_assert(sizeof(OfferListener) == sizeof(ext_data_control_offer_v1_listener));

const DataControlProtocol& ext_data_control() {
  // Built once on first call and never destroyed, so the returned reference stays valid for the
  // life of the program.
  static const DataControlProtocol protocol{
      .manager_name = "ext_data_control_manager_v1",
      .manager = &ext_data_control_manager_v1_interface,
      .device = &ext_data_control_device_v1_interface,
      .source = &ext_data_control_source_v1_interface,
      .offer = &ext_data_control_offer_v1_interface,
      .version = 1,
      .primary_since = EXT_DATA_CONTROL_DEVICE_V1_PRIMARY_SELECTION_SINCE_VERSION,
  };
  return protocol;
}

const DataControlProtocol& wlr_data_control() {
  static const DataControlProtocol protocol{
      .manager_name = "zwlr_data_control_manager_v1",
      .manager = &zwlr_data_control_manager_v1_interface,
      .device = &zwlr_data_control_device_v1_interface,
      .source = &zwlr_data_control_source_v1_interface,
      .offer = &zwlr_data_control_offer_v1_interface,
      .version = 1,
      .primary_since = ZWLR_DATA_CONTROL_DEVICE_V1_PRIMARY_SELECTION_SINCE_VERSION,
  };
  return protocol;
}

std::optional<uint32_t> version_to_bind(const DataControlProtocol& protocol, uint32_t offered, bool with_primary) {
  // With wlr (version 1, primary_since 2) and with_primary: offered 1 gives nothing, offered 3
  // gives min(3, max(1, 2)) = 2; without primary any offer gives min(offered, 1) = 1.
  if (with_primary && offered < protocol.primary_since) return std::nullopt;
  const uint32_t highest = with_primary ? std::max(protocol.version, protocol.primary_since) : protocol.version;
  return std::min(offered, highest);
}

}  // namespace orvane::wayland_clipboard
