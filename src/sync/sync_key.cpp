/*
 * Implements SyncKey over libsodium: Argon2id turns a passphrase and salt into a 32-byte master
 * key. The constructor derives two subkeys from it, one for XChaCha20-Poly1305 sealing and one for
 * keyed BLAKE2b blob names. The constructor is private, so every key comes from derive or
 * from_hex. Both start libsodium before seal, open or blob_name can run. A sealed value is the
 * random nonce followed by ciphertext and tag, and open reads the nonce back from that same place.
 */
#include "sync/sync_key.h"

#include <sodium.h>

#include <fmt/format.h>

namespace orvane::sync {
namespace {

std::string to_hex_text(std::span<const uint8_t> bytes) {
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.pop_back();
  return hex;
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

// sodium_init returns 1 when libsodium has already started. Only a negative result is a failure,
// so repeated calls succeed.
Status start_sodium() {
  if (sodium_init() < 0) return fail("libsodium could not start");
  return {};
}

// A failed start is ignored here. The salt is filled with random bytes, and the cost uses
// libsodium's interactive limits.
KdfParams fresh_kdf_params() {
  (void)start_sodium();
  KdfParams params;
  randombytes_buf(params.salt.data(), params.salt.size());
  params.ops_limit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  params.mem_limit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  return params;
}

// Both subkeys use the same 8-byte context with ids 1 and 2, so they differ but are fixed for one
// master. The master is kept for to_hex and equality.
SyncKey::SyncKey(const KeyBytes& master) : master_(master) {
  static constexpr char kContext[crypto_kdf_CONTEXTBYTES] = {'o', 'r', 'v', 's', 'y', 'n', 'c', '1'};
  crypto_kdf_derive_from_key(record_key_.data(), record_key_.size(), 1, kContext, master_.data());
  crypto_kdf_derive_from_key(name_key_.data(), name_key_.size(), 2, kContext, master_.data());
}

// The salt must be the array of kSaltBytes that crypto_pwhash expects. The limits come from the
// folder header as stored.
Result<SyncKey> SyncKey::derive(std::string_view passphrase, const KdfParams& params) {
  if (auto started = start_sodium(); !started) return fail(started.error());
  KeyBytes master{};
  if (crypto_pwhash(master.data(), master.size(), passphrase.data(), passphrase.size(), params.salt.data(),
                    params.ops_limit, params.mem_limit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return fail("not enough memory to derive the sync key");
  }
  return SyncKey(master);
}

// Only exactly 64 hex chars (32 bytes) are accepted. Any other length or char gives nothing.
std::optional<SyncKey> SyncKey::from_hex(std::string_view hex) {
  if (!start_sodium()) return std::nullopt;
  KeyBytes master{};
  size_t length = 0;
  if (sodium_hex2bin(master.data(), master.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != master.size()) {
    return std::nullopt;
  }
  return SyncKey(master);
}

std::string SyncKey::to_hex() const { return to_hex_text(master_); }

// A 21-byte plain gives 24 nonce bytes, 21 ciphertext bytes and a 16-byte tag: 61 bytes in all.
// The context is authenticated as additional data but never stored.
std::string SyncKey::seal(std::string_view plain, std::string_view context) const {
  std::string sealed(
      crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &written,
                                             bytes_of(plain), plain.size(), bytes_of(context), context.size(), nullptr,
                                             nonce, record_key_.data());
  sealed.resize(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + written);
  return sealed;
}

std::optional<std::string> SyncKey::open(std::string_view sealed, std::string_view context) const {
  constexpr size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  // Anything shorter than a nonce plus a tag (40 bytes) cannot be a sealed value.
  if (sealed.size() < kNonce + crypto_aead_xchacha20poly1305_ietf_ABYTES) return std::nullopt;
  std::string plain(sealed.size() - kNonce - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &written, nullptr,
                                                 bytes_of(sealed) + kNonce, sealed.size() - kNonce, bytes_of(context),
                                                 context.size(), bytes_of(sealed), record_key_.data()) != 0) {
    return std::nullopt;
  }
  plain.resize(written);
  return plain;
}

// A keyed BLAKE2b of the content hash, 32 bytes, becomes a 64-char name. Without name_key_, the
// name cannot be matched to a known hash.
std::string SyncKey::blob_name(std::string_view content_hash) const {
  std::array<uint8_t, 32> hash{};
  crypto_generichash(hash.data(), hash.size(), bytes_of(content_hash), content_hash.size(), name_key_.data(),
                     name_key_.size());
  return to_hex_text(hash);
}

// Gives twice `bytes` hex chars: 16 bytes become 32 chars.
std::string random_hex(size_t bytes) {
  (void)start_sodium();
  std::vector<uint8_t> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  return to_hex_text(buffer);
}

}  // namespace orvane::sync
