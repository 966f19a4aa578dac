// The sync folder's secrets. One master key is derived from the passphrase
// with Argon2id and the folder's salt; from it, one subkey seals records and
// blobs (XChaCha20-Poly1305, a fresh random nonce each) and another names
// blobs (a keyed BLAKE2b of the content hash), so the folder's file names say
// nothing about which known content was copied.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace orvane::sync {

inline constexpr size_t kKeyBytes = 32;
inline constexpr size_t kSaltBytes = 16;
using KeyBytes = std::array<uint8_t, kKeyBytes>;

struct KdfParams {
  std::array<uint8_t, kSaltBytes> salt{};
  uint64_t ops_limit = 0;
  uint64_t mem_limit = 0;
};

// libsodium's "interactive" Argon2id cost, with a fresh random salt.
KdfParams fresh_kdf_params();

class SyncKey {
 public:
  // Argon2id over the passphrase. Fails only when memory runs out.
  static Result<SyncKey> derive(std::string_view passphrase, const KdfParams& params);
  static std::optional<SyncKey> from_hex(std::string_view hex);

  std::string to_hex() const;

  // nonce ‖ ciphertext; `context` is authenticated, not stored (the device
  // id, or the blob's name, so a record cannot be passed off as another's).
  std::string seal(std::string_view plain, std::string_view context) const;
  // Nothing when the bytes were not sealed by this key for this context.
  std::optional<std::string> open(std::string_view sealed, std::string_view context) const;

  // The blob file name for a content hash.
  std::string blob_name(std::string_view content_hash) const;

  bool operator==(const SyncKey&) const = default;

 private:
  explicit SyncKey(const KeyBytes& master);
  KeyBytes master_{};
  KeyBytes record_key_{};
  KeyBytes name_key_{};
};

// libsodium's one-time start; safe to call from any thread, any number of times.
Status start_sodium();

std::string random_hex(size_t bytes);

}  // namespace orvane::sync
