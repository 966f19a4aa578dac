/*
 * Lays out and guards the sync folder on disk: the header that carries the Argon2id parameters and
 * a sealed key-check record, the device directories under ops/, and each device's length-prefixed
 * log. Reading the header merges the main file with Syncthing conflict copies and keeps the
 * smallest salt, so every device settles on the same header. Whole files are first written under a
 * unique temporary name by write_beside. create_exclusively then hard-links that file into place,
 * and write_file_atomically renames it over the target. Log reads stop at the last whole record,
 * and the caller passes stopped_at back as the next `from`.
 */
#include "sync/sync_folder.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace orvane::sync {
namespace {

namespace fs = std::filesystem;

// key_matches opens this text under kKeyCheckContext. A match tells the key apart from any other
// key without storing anything derived from it in the clear.
constexpr std::string_view kKeyCheckText = "orvane sync key check";
constexpr std::string_view kKeyCheckContext = "key-check";
// A record longer than this is a damaged length, not a record.
constexpr uint32_t kMaxRecord = 512u << 20;

// sodium_bin2hex writes a terminating NUL, so the buffer is one char longer and pop_back drops it.
// A 16-byte salt gives a 33-char buffer and 32 hex chars.
std::string to_hex(std::span<const uint8_t> bytes) {
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.pop_back();
  return hex;
}

std::optional<std::string> from_hex(std::string_view hex) {
  std::string bytes(hex.size() / 2, '\0');
  size_t length = 0;
  // There is no ignore set, so any non-hex char stops parsing early. The length check then rejects
  // input not consumed whole: "abc" yields at most 1 byte, and 2 != 3.
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), hex.data(), hex.size(), nullptr,
                     &length, nullptr) != 0 ||
      length * 2 != hex.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

namespace {

// A missing or mistyped field throws a json exception, which is caught below and reported as
// damage. Only format 1 is accepted, and the salt must decode to exactly the size of the salt
// array.
Result<FolderHeader> parse_header(const std::string& text, const std::string& file_name) {
  try {
    const auto json = nlohmann::json::parse(text);
    if (json.at("format").get<int>() != 1) {
      return fail(fmt::format("{} is from a newer Orvane (format {})", file_name, json.at("format").dump()));
    }
    FolderHeader header;
    auto salt = from_hex(json.at("salt").get<std::string>());
    if (!salt || salt->size() != header.kdf.salt.size()) return fail(fmt::format("{} has a bad salt", file_name));
    std::memcpy(header.kdf.salt.data(), salt->data(), salt->size());
    header.kdf.ops_limit = json.at("ops_limit").get<uint64_t>();
    header.kdf.mem_limit = json.at("mem_limit").get<uint64_t>();
    header.key_check = json.at("key_check").get<std::string>();
    return header;
  } catch (const nlohmann::json::exception& error) {
    return fail(fmt::format("{} is damaged: {}", file_name, error.what()));
  }
}

// Sorted so every call lists the copies in the same order. An iteration error ends the listing
// quietly with whatever was found so far.
std::vector<fs::path> conflict_copies(const fs::path& folder) {
  std::vector<fs::path> copies;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(kConflictCopyPrefix) && name.ends_with(".json")) copies.push_back(it->path());
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

// A new file beside `file` holding `bytes`, under a name no other writer
// (another thread, another process) can be using.
Result<fs::path> write_beside(const fs::path& file, const std::string& bytes) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) return fail(fmt::format("cannot create {}: {}", file.parent_path().string(), error.message()));
  // The temporary file sits in the target's own directory, so the later link or rename stays on
  // one filesystem. The leading dot keeps it out of devices_in's listing.
  std::string pattern = (file.parent_path() / (".orvane-tmp-" + file.filename().string() + "-XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return fail(fmt::format("cannot write in {}: {}", file.parent_path().string(), errno_text()));
  // As a file made with the usual umask: Syncthing copies the mode.
  bool written = ::fchmod(fd, 0644) == 0;
  // A write that returns 0 counts as a failure, so the loop cannot spin forever. EINTR retries the
  // same chunk.
  for (size_t done = 0; written && done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) done += static_cast<size_t>(wrote);
  }
  // errno is taken before close, because close could overwrite it.
  const std::string why = written ? std::string() : errno_text();
  ::close(fd);
  if (!written) {
    // The partial temporary file is removed, so a failed write leaves nothing behind.
    fs::remove(pattern, error);
    return fail(fmt::format("cannot write {}: {}", pattern, why));
  }
  return fs::path(pattern);
}

// Where hard links are not supported: an exclusive create written in place.
Result<bool> write_exclusively_in_place(const fs::path& file, const std::string& bytes) {
  // O_EXCL refuses an existing name just as link does, and that refusal maps to false. Here,
  // though, a reader can see the file before all its bytes are in.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) return false;
  if (fd < 0) return fail(fmt::format("cannot write {}: {}", file.string(), errno_text()));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  // Read before close, so the reason belongs to the failed write.
  const std::string why = errno_text();
  ::close(fd);
  if (done < bytes.size()) return fail(fmt::format("cannot write {}: {}", file.string(), why));
  return true;
}

// Creates `file` with `bytes` unless it exists: whole (written beside it,
// then linked in, which fails when the name is taken). False when it existed.
Result<bool> create_exclusively(const fs::path& file, const std::string& bytes) {
  auto temporary = write_beside(file, bytes);
  if (!temporary) return fail(temporary.error());
  // link fails with EEXIST when the name is taken, so only one racer can place its file there.
  const int linked = ::link(temporary->c_str(), file.c_str());
  const int link_error = errno;
  std::error_code error;
  // The temporary name is removed on every path. After a successful link, the target keeps the
  // data.
  fs::remove(*temporary, error);
  if (linked == 0) return true;
  if (link_error == EEXIST) return false;
  // These errors mean the filesystem will not hard-link, so the code falls back to an exclusive
  // create in place.
  if (link_error == EPERM || link_error == ENOTSUP || link_error == EOPNOTSUPP || link_error == ENOSYS) {
    return write_exclusively_in_place(file, bytes);
  }
  return fail(fmt::format("cannot write {}: {}", file.string(), std::strerror(link_error)));
}

}  // namespace

Result<std::optional<FolderHeader>> read_folder_header(const fs::path& folder) {
  // A missing main file is not an error: conflict copies can still supply a header.
  auto text = read_whole_file(folder / kFolderFileName);
  if (!text) return fail(text.error());
  std::vector<FolderHeader> found;
  if (*text) {
    auto header = parse_header(**text, kFolderFileName);
    // A damaged main file fails the whole read. Damaged copies are skipped instead.
    if (!header) return fail(header.error());
    found.push_back(std::move(*header));
  }
  for (const fs::path& copy : conflict_copies(folder)) {
    auto copy_text = read_whole_file(copy);
    if (!copy_text || !*copy_text) continue;
    // A damaged copy is no set-up: the rule below cannot pick it.
    if (auto header = parse_header(**copy_text, copy.filename().string())) found.push_back(std::move(*header));
  }
  if (found.empty()) return std::optional<FolderHeader>();
  // Any rule every device reaches alone would do; this one needs no clock
  // and no knowledge of which device wrote which file.
  FolderHeader kept = *std::ranges::min_element(found, {}, [](const FolderHeader& header) { return header.kdf.salt; });
  for (const FolderHeader& other : found) {
    // Headers that share the kept salt are not recorded, so duplicates of the winner never count
    // as passed over.
    if (other.kdf.salt != kept.kdf.salt) kept.passed_over_checks.push_back(other.key_check);
  }
  return std::optional<FolderHeader>(std::move(kept));
}

Result<std::optional<FolderHeader>> create_folder_header(const fs::path& folder, const SyncKey& key,
                                                         const KdfParams& kdf) {
  // The 21-byte text seals to 24 + 21 + 16 = 61 bytes, which becomes 122 hex chars.
  const std::string sealed = key.seal(kKeyCheckText, kKeyCheckContext);
  FolderHeader header{.kdf = kdf,
                      .key_check = to_hex({reinterpret_cast<const uint8_t*>(sealed.data()), sealed.size()}),
                      .passed_over_checks = {}};
  // parse_header reads format, salt, ops_limit, mem_limit and key_check. It does not read "kdf".
  const nlohmann::json json{{"format", 1},
                            {"kdf", "argon2id13"},
                            {"salt", to_hex(kdf.salt)},
                            {"ops_limit", kdf.ops_limit},
                            {"mem_limit", kdf.mem_limit},
                            {"key_check", header.key_check}};
  auto created = create_exclusively(folder / kFolderFileName, json.dump(2) + "\n");
  if (!created) return fail(created.error());
  // False means a header already existed. The caller gets an empty optional and should read that
  // header instead.
  if (!*created) return std::optional<FolderHeader>();
  return std::optional<FolderHeader>(std::move(header));
}

namespace {

// Undecodable hex counts as a mismatch, not an error.
bool check_opens(std::string_view key_check, const SyncKey& key) {
  auto sealed = from_hex(key_check);
  if (!sealed) return false;
  auto plain = key.open(*sealed, kKeyCheckContext);
  return plain && *plain == kKeyCheckText;
}

}  // namespace

bool key_matches(const FolderHeader& header, const SyncKey& key) { return check_opens(header.key_check, key); }

// True when the key opens the check record of any header that lost to the kept one.
bool key_matches_passed_over(const FolderHeader& header, const SyncKey& key) {
  return std::ranges::any_of(header.passed_over_checks,
                             [&](const std::string& check) { return check_opens(check, key); });
}

// A device directory whose log is missing or empty does not count.
bool holds_logs(const fs::path& folder) {
  for (const std::string& device : devices_in(folder)) {
    std::error_code error;
    // A file_size error also rejects, whatever size value it returns.
    if (fs::file_size(log_file(folder, device), error) > 0 && !error) return true;
  }
  return false;
}

fs::path device_dir(const fs::path& folder, const std::string& device) { return folder / "ops" / device; }
fs::path log_file(const fs::path& folder, const std::string& device) { return device_dir(folder, device) / "log"; }
fs::path blob_file(const fs::path& folder, const std::string& name) { return folder / "blobs" / name; }

std::vector<std::string> devices_in(const fs::path& folder) {
  std::vector<std::string> devices;
  std::error_code error;
  // A missing ops/ directory sets the error at construction, so the list comes back empty.
  for (fs::directory_iterator it(folder / "ops", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Syncthing's and editors' stray names are not devices.
    if (it->is_directory(error) && !name.starts_with('.') && name.size() == 32) devices.push_back(name);
  }
  // Sorted, so callers see devices in the same order on every call.
  std::sort(devices.begin(), devices.end());
  return devices;
}

// The log is opened with O_APPEND, so each write lands at the current end. The 4-byte prefix and
// the sealed bytes go out as one buffer.
Result<uint64_t> append_record(const fs::path& log, const std::string& sealed) {
  std::error_code error;
  fs::create_directories(log.parent_path(), error);
  if (error) return fail(fmt::format("cannot create {}: {}", log.parent_path().string(), error.message()));
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fail(fmt::format("cannot write {}: {}", log.string(), errno_text()));
  std::string record(4, '\0');
  const auto length = static_cast<uint32_t>(sealed.size());
  // The length is stored little-endian: 300 (0x12C) becomes the bytes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) record[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  record += sealed;
  size_t done = 0;
  Status status;
  while (done < record.size()) {
    const ssize_t wrote = ::write(fd, record.data() + done, record.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      status = fail(fmt::format("cannot write {}: {}", log.string(), errno_text()));
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  // fsync runs only after a complete write, and a failed fsync fails the append.
  if (status && ::fsync(fd) != 0) status = fail(fmt::format("cannot flush {}: {}", log.string(), errno_text()));
  // SEEK_END gives the log's size after this append, which becomes the answer.
  const off_t size = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  if (!status) return fail(status.error());
  return static_cast<uint64_t>(size);
}

// The whole rest of the file from `from` is read into memory and then split into records.
Result<LogRead> read_records(const fs::path& log, uint64_t from) {
  LogRead read{.records = {}, .stopped_at = from};
  std::ifstream file(log, std::ios::binary);
  // A log that cannot be opened gives no records, with stopped_at left at `from`.
  if (!file) return read;  // no log yet
  file.seekg(static_cast<std::streamoff>(from));
  std::string rest{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  size_t at = 0;
  // With `from` = 100 and the bytes 05 00 00 00 followed by 5 more, the record's offset is 100 and
  // its end is 109. The next pass needs 4 more bytes.
  while (rest.size() - at >= 4) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<unsigned char>(rest[at + i])) << (8 * i);
    // An implausible length, or a record not yet fully present, stops the loop at that record's
    // start. stopped_at then points there and the record is read again later.
    if (length > kMaxRecord || rest.size() - at - 4 < length) break;
    read.records.push_back(
        LogRecord{.offset = from + at, .end = from + at + 4 + length, .sealed = rest.substr(at + 4, length)});
    at += 4 + length;
  }
  read.stopped_at = from + at;
  return read;
}

// The rename replaces any existing file in one step, so readers see either the old content or the
// new.
Status write_file_atomically(const fs::path& file, const std::string& bytes) {
  auto temporary = write_beside(file, bytes);
  if (!temporary) return fail(temporary.error());
  std::error_code error;
  fs::rename(*temporary, file, error);
  if (error) {
    std::error_code ignored;
    fs::remove(*temporary, ignored);
    return fail(fmt::format("cannot write {}: {}", file.string(), error.message()));
  }
  return {};
}

// A missing file gives an empty optional. A file that exists but cannot be opened gives a failure.
Result<std::optional<std::string>> read_whole_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code error;
    if (!fs::exists(file, error)) return std::optional<std::string>();
    return fail(fmt::format("cannot read {}", file.string()));
  }
  return std::optional<std::string>(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

}  // namespace orvane::sync
