/*
 * Wraps an OpenSSL EVP digest context for SHA-256 behind a pointer to a private struct, aborting
 * on any libcrypto failure. The one-shot helpers each build a Sha256, feed the bytes once and
 * finish with digest or hex_digest.
 */
#include "base/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace orvane::base {

struct Sha256::Context {
  struct Free {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
  };
  // The deleter frees the context with the Sha256; EVP_MD_CTX_new may yield null, which the
  // constructor checks.
  std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};
};

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

std::string to_hex(std::string_view bytes) {
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    // High nibble first: the byte 0xa5 becomes "a5".
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0x0f]);
  }
  return hex;
}

}  // namespace

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  require(context_->ctx != nullptr);
  require(EVP_DigestInit_ex(context_->ctx.get(), EVP_sha256(), nullptr) == 1);
}

// Defined here, where Context is complete, since unique_ptr needs the full type to delete it.
Sha256::~Sha256() = default;

void Sha256::update(std::span<const uint8_t> bytes) {
  require(EVP_DigestUpdate(context_->ctx.get(), bytes.data(), bytes.size()) == 1);
}

void Sha256::update(std::string_view bytes) {
  require(EVP_DigestUpdate(context_->ctx.get(), bytes.data(), bytes.size()) == 1);
}

std::string Sha256::digest() {
  // EVP_MAX_MD_SIZE fits any digest; SHA-256 fills 32 bytes and reports that length.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  require(EVP_DigestFinal_ex(context_->ctx.get(), digest, &length) == 1);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Sha256::hex_digest() { return to_hex(digest()); }

std::string sha256_hex(std::span<const uint8_t> bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.hex_digest();
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.hex_digest();
}

std::string sha256_digest(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.digest();
}

}  // namespace orvane::base
