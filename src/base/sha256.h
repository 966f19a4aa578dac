// SHA-256 fingerprints, as raw digest bytes or as 64 lower-case hexadecimal
// digits. Safe on any thread; one object is used by one thread at a time.
//
// Hashing through libcrypto cannot fail short of memory exhaustion or a
// broken library; neither leaves anything sensible to do, so every function
// here aborts the process rather than hand out a wrong fingerprint.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orvane::base {

// Feeds bytes in pieces, for fingerprints made of several parts.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const uint8_t> bytes);
  void update(std::string_view bytes);
  // The digest of everything fed so far: 32 raw bytes. Call once (either
  // this or hex_digest).
  std::string digest();
  // The same digest as lower-case hex.
  std::string hex_digest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

std::string sha256_hex(std::span<const uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);
// 32 raw bytes.
std::string sha256_digest(std::string_view bytes);

}  // namespace orvane::base
