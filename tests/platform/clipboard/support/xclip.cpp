/*
 * Starts xclip as a clipboard owner and uses a probe to wait until the server reports it as the
 * new owner; also reads the clipboard through xclip.
 */
#include "support/xclip.h"

#include "support/clipboard_probe.h"

namespace orvane::test_support {

Result<std::unique_ptr<XclipOwner>> XclipOwner::start(const std::string& data, const std::string& target) {
  auto probe = ClipboardProbe::open();
  if (!probe) return std::unexpected(probe.error());
  // Read before xclip starts, so that its taking ownership shows as a change.
  const Window before = (*probe)->owner();
  auto process =
      ChildProcess::spawn({"xclip", "-selection", "clipboard", "-quiet", "-i", "-t", target}, {.stdin_pipe = true});
  if (!process) return std::unexpected(process.error());
  std::unique_ptr<XclipOwner> owner(new XclipOwner(std::move(*process)));
  const auto deadline = deadline_in(std::chrono::seconds(30));
  // Both steps share one 30 s deadline; on failure the owner is destroyed, which kills xclip.
  if (auto fed = owner->process_.feed_stdin(data, deadline); !fed) return std::unexpected(fed.error());
  if (auto owned = (*probe)->wait_for_new_owner(before, deadline); !owned) return std::unexpected(owned.error());
  return owner;
}

Result<std::string> xclip_read(const std::string& target, Deadline deadline) {
  return run_and_capture({"xclip", "-selection", "clipboard", "-o", "-t", target}, "", deadline);
}

}  // namespace orvane::test_support
