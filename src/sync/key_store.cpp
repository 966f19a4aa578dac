/*
 * Implements the file-kept sync key store and picks between it and the keyring. FileKeyStore keeps
 * one line per folder, "<key hex> <folder>", split at the first space so a folder path may itself
 * contain spaces. load scans for the folder's line, and save rewrites the whole file with the new
 * line first and every other folder's line kept. choose_key_store follows the environment variable
 * for a new key. open_key_store reopens the kind recorded earlier and treats any kind but
 * "keyring" as the file.
 */
#include "sync/key_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include <fmt/format.h>

#include "sql/config_dir.h"
#include "sync/sync_folder.h"

namespace orvane::sync {
namespace {

namespace fs = std::filesystem;

class FileKeyStore final : public KeyStore {
 public:
  explicit FileKeyStore(fs::path config_dir) : dir_(std::move(config_dir)) {}
  std::string_view kind() const override { return "file"; }

  Result<std::optional<std::string>> load(const std::string& folder) override {
    auto text = read_whole_file(dir_ / kKeyFileName);
    // A read error is passed on; a missing key file is not an error, just no key.
    if (!text) return fail(text.error());
    if (!*text) return std::optional<std::string>();
    std::istringstream lines(**text);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t space = line.find(' ');
      // Lines without a space are skipped. The folder must match the rest of the line exactly.
      if (space != std::string::npos && line.substr(space + 1) == folder) {
        return std::optional<std::string>(line.substr(0, space));
      }
    }
    return std::optional<std::string>();
  }

  Status save(const std::string& folder, const std::string& key_hex) override {
    if (auto made = sql::ensure_private_directory(dir_); !made) return made;
    // The new line is written first, and older lines for the same folder are dropped, so each
    // folder keeps one line.
    std::string kept = key_hex + " " + folder + "\n";
    if (auto text = read_whole_file(dir_ / kKeyFileName); text && *text) {
      std::istringstream lines(**text);
      std::string line;
      while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.substr(space + 1) != folder) kept += line + "\n";
      }
    }
    // Made 0600 before the key is written into it, then renamed into place.
    const fs::path temporary = dir_ / (std::string(".") + kKeyFileName + ".new");
    // The mode given to open applies only when the file is created, so a leftover temporary file
    // is narrowed to 0600 by fchmod before the key goes in.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(fmt::format("cannot write {}", temporary.string()));
    ::fchmod(fd, 0600);
    // A short write counts as a failure, like an error.
    const bool written = ::write(fd, kept.data(), kept.size()) == static_cast<ssize_t>(kept.size());
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    std::error_code error;
    if (!written || !flushed) {
      fs::remove(temporary, error);
      return fail(fmt::format("cannot write {}", temporary.string()));
    }
    // Renaming within the same directory replaces the key file in one step, so a reader sees the
    // whole old file or the whole new one.
    fs::rename(temporary, dir_ / kKeyFileName, error);
    if (error) return fail(fmt::format("cannot write {}: {}", (dir_ / kKeyFileName).string(), error.message()));
    return {};
  }

 private:
  fs::path dir_;
};

std::string_view chosen_by_environment() {
  const char* value = std::getenv("ORVANE_SYNC_KEY_STORE");
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::unique_ptr<KeyStore> file_key_store(const fs::path& config_dir) {
  return std::make_unique<FileKeyStore>(config_dir);
}

Result<std::unique_ptr<KeyStore>> choose_key_store(const fs::path& config_dir, const KeyringOpener& keyring) {
  const std::string_view chosen = chosen_by_environment();
  if (chosen == "file") return file_key_store(config_dir);
  // An empty opener, or one that finds no Secret Service, falls through to the file store.
  if (auto opened = keyring ? keyring() : nullptr) return opened;
  // Only an explicit request for the keyring makes its absence an error.
  if (chosen == "keyring") return fail("no keyring (Secret Service) answers, and ORVANE_SYNC_KEY_STORE asks for one");
  return file_key_store(config_dir);
}

Result<std::unique_ptr<KeyStore>> open_key_store(std::string_view kind, const fs::path& config_dir,
                                                 const KeyringOpener& keyring) {
  if (kind == "keyring") {
    if (auto opened = keyring ? keyring() : nullptr) return opened;
    return fail("the sync key is kept in the keyring, and no keyring (Secret Service) answers");
  }
  return file_key_store(config_dir);
}

}  // namespace orvane::sync
