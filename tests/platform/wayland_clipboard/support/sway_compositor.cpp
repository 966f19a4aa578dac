/*
 * Starts a headless sway for the Wayland tests in a throwaway folder, optionally with XWayland.
 * start writes a config and launches sway through env -i with only the variables it lists. When
 * running as root, sway runs as the user nobody via setpriv. It then polls the runtime folder for
 * the Wayland socket and, with XWayland, a file that sway's exec writes its X display into. The
 * destructor kills sway and deletes the folder.
 */
#include "support/sway_compositor.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace orvane::test_support {

std::vector<std::string> SwayCompositor::as_its_user(std::vector<std::string> argv) {
  // Without root the command runs unchanged; as root it is wrapped in setpriv to run as nobody.
  if (::geteuid() != 0) return argv;
  const passwd* nobody = ::getpwnam("nobody");
  std::vector<std::string> wrapped{"setpriv", "--reuid=nobody",
                                   "--regid=" + std::to_string(nobody ? nobody->pw_gid : 65534), "--clear-groups"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

Result<std::unique_ptr<SwayCompositor>> SwayCompositor::start(bool xwayland) {
  char pattern[] = "/tmp/orvane-sway-XXXXXX";
  if (!::mkdtemp(pattern)) return fail("cannot make a folder for sway");
  const std::string folder = pattern;
  ::chmod(folder.c_str(), 0755);
  const std::string runtime = folder + "/run";
  ::mkdir(runtime.c_str(), 0700);
  // sway tells its XWayland's display only to what it starts.
  const std::string x_display_file = runtime + "/x-display";
  if (xwayland) {
    // The display goes to a .part file first and is then renamed, so the polling loop never reads
    // a half-written name.
    std::ofstream(folder + "/config") << "xwayland enable\nexec sh -c 'echo \"$DISPLAY\" > " << x_display_file
                                      << ".part && mv " << x_display_file << ".part " << x_display_file << "'\n";
  } else {
    std::ofstream(folder + "/config") << "xwayland disable\n";
  }
  ::chmod((folder + "/config").c_str(), 0644);

  std::vector<std::string> argv;
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return fail("no user 'nobody' to run sway as");
    // The runtime folder is made 0700, so it has to belong to nobody for sway to create its socket
    // there.
    if (::chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return fail("cannot hand sway its folder");
    argv = {"setpriv", "--reuid=nobody", "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
  }
  // env -i clears the environment, so only the variables listed here reach sway.
  for (const char* arg : {"env", "-i"}) argv.emplace_back(arg);
  argv.push_back("HOME=" + folder);
  argv.push_back("XDG_RUNTIME_DIR=" + runtime);
  for (const char* arg : {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                          "PATH=/usr/bin:/bin", "sway", "-c"}) {
    argv.emplace_back(arg);
  }
  argv.push_back(folder + "/config");
  auto process = ChildProcess::spawn(argv, {});
  if (!process) return fail(process.error());
  // Owned before waiting, so every failure return below still kills sway and removes the folder.
  std::unique_ptr<SwayCompositor> sway(new SwayCompositor(std::move(*process), folder));

  const auto give_up = deadline_in(std::chrono::seconds(15));
  while (std::chrono::steady_clock::now() < give_up) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(runtime, ignored)) {
      const std::string name = entry.path().filename();
      // Lock files share the wayland- prefix, so only an actual socket that is not a .lock file is
      // taken.
      if (name.starts_with("wayland-") && !name.ends_with(".lock") && entry.is_socket()) {
        sway->socket_ = entry.path();
      }
    }
    if (!sway->socket_.empty() && !xwayland) return sway;
    if (!sway->socket_.empty()) {
      std::ifstream told(x_display_file);
      // The file appears only after the rename, so an empty read just means sway has not written
      // it yet.
      std::getline(told, sway->x_display_);
      if (!sway->x_display_.empty()) return sway;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return fail(sway->socket_.empty() ? "hung: sway made no socket within 15 s"
                                    : "hung: sway did not tell its XWayland display within 15 s");
}

SwayCompositor::~SwayCompositor() {
  // The process is killed first, so the folder is removed with nothing still using it; removal
  // errors are ignored.
  process_.kill();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace orvane::test_support
