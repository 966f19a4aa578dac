/*
 * Turns text such as "Ctrl+Shift+F5" into a shell::Accelerator, a set of modifier bits and an X
 * key symbol, and back into a label. parse_accelerator() splits on '+', reads every part but the
 * last as a modifier and the last as the key, then refuses a combination without Ctrl, Alt or
 * Super unless its key is a function key. shortcut_from_setting() adds the stored setting's two
 * special cases: blank means no shortcut, and kPlatformDefaultSetting means
 * platform_default_shortcut().
 */
#include "keys/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>
#include <vector>

namespace orvane::keys {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // Through unsigned char, as tolower is undefined for negative char values other than EOF.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct Name {
  std::string_view written;  // lower case, as a user may write it
  std::string_view keysym;
  std::string_view label;
};

// Named keys, with the X key symbol and the label shown back to the user.
constexpr std::array kNamedKeys{
    Name{"space", "space", "Space"},
    Name{"tab", "Tab", "Tab"},
    Name{"enter", "Return", "Enter"},
    Name{"return", "Return", "Enter"},
    Name{"backspace", "BackSpace", "Backspace"},
    Name{"delete", "Delete", "Delete"},
    Name{"del", "Delete", "Delete"},
    Name{"insert", "Insert", "Insert"},
    Name{"home", "Home", "Home"},
    Name{"end", "End", "End"},
    Name{"pageup", "Prior", "PageUp"},
    Name{"pagedown", "Next", "PageDown"},
    Name{"up", "Up", "Up"},
    Name{"down", "Down", "Down"},
    Name{"left", "Left", "Left"},
    Name{"right", "Right", "Right"},
    Name{"escape", "Escape", "Escape"},
    Name{"esc", "Escape", "Escape"},
    Name{"print", "Print", "Print"},
};

// Punctuation, by the character it types without Shift.
constexpr std::array kPunctuation{
    Name{"`", "grave", "`"},       Name{"-", "minus", "-"},        Name{"=", "equal", "="},
    Name{"[", "bracketleft", "["}, Name{"]", "bracketright", "]"}, Name{"\\", "backslash", "\\"},
    Name{";", "semicolon", ";"},   Name{"'", "apostrophe", "'"},   Name{",", "comma", ","},
    Name{".", "period", "."},      Name{"/", "slash", "/"},
};

struct Modifier {
  std::string_view written;
  uint32_t bit;
};

// Several spellings share one bit: "cmdorctrl" gives Ctrl, while "cmd" and "win" give Super.
constexpr std::array kModifiers{
    Modifier{"ctrl", shell::kModCtrl},      Modifier{"control", shell::kModCtrl},
    Modifier{"cmdorctrl", shell::kModCtrl}, Modifier{"commandorcontrol", shell::kModCtrl},
    Modifier{"shift", shell::kModShift},    Modifier{"alt", shell::kModAlt},
    Modifier{"option", shell::kModAlt},     Modifier{"super", shell::kModSuper},
    Modifier{"meta", shell::kModSuper},     Modifier{"win", shell::kModSuper},
    Modifier{"cmd", shell::kModSuper},      Modifier{"command", shell::kModSuper},
};

std::optional<int> function_key_number(std::string_view key) {
  // Accepts F1 to F24 in either case: "f5" gives 5, while "F0", "F25" and "F1x" give nothing, the
  // last because from_chars stops before the end.
  if (key.size() < 2 || key.size() > 3 || (key[0] != 'f' && key[0] != 'F')) return std::nullopt;
  int n = 0;
  const auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
  if (error != std::errc() || end != key.data() + key.size() || n < 1 || n > 24) return std::nullopt;
  return n;
}

// The X key symbol for a written key, or nothing when it is not a key we know.
std::optional<std::string> keysym_for(std::string_view key) {
  // One character is a letter or digit, lowered ("A" gives "a"), or an unshifted punctuation mark;
  // any other single character is unknown.
  if (key.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
    for (const Name& p : kPunctuation) {
      if (p.written == key) return std::string(p.keysym);
    }
    return std::nullopt;
  }
  if (const auto n = function_key_number(key)) return "F" + std::to_string(*n);
  // Longer names match case-insensitively, so "PageUp" and "pageup" both give Prior.
  const std::string written = lower(key);
  for (const Name& n : kNamedKeys) {
    if (n.written == written) return std::string(n.keysym);
  }
  return std::nullopt;
}

std::string key_label(std::string_view keysym) {
  // A one-letter symbol is shown upper-cased; one found in neither table, such as "F5", is shown
  // as it is.
  if (keysym.size() == 1) return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(keysym[0]))));
  for (const Name& n : kNamedKeys) {
    if (n.keysym == keysym) return std::string(n.label);
  }
  for (const Name& p : kPunctuation) {
    if (p.keysym == keysym) return std::string(p.label);
  }
  return std::string(keysym);
}

// Keeps empty parts: "Ctrl+" gives "Ctrl" and "", and "Ctrl++" gives "Ctrl", "" and "", whose
// middle part later fails as an unknown modifier.
std::vector<std::string_view> split_plus(std::string_view text) {
  // "Ctrl++" names the plus key? Not supported: '+' only separates.
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t plus = text.find('+', start);
    parts.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return parts;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

// Super+V, with the key given as its X symbol.
shell::Accelerator platform_default_shortcut() { return {.modifiers = shell::kModSuper, .key = "v"}; }

Result<shell::Accelerator> parse_accelerator(std::string_view text) {
  text = trim(text);
  if (text.empty()) return fail("No key combination given");
  const auto parts = split_plus(text);
  shell::Accelerator accelerator;
  // Every part but the last must be a modifier; repeats just set the same bit again.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string name = lower(trim(parts[i]));
    const auto found = std::ranges::find(kModifiers, name, &Modifier::written);
    if (found == kModifiers.end())
      return fail("Unknown modifier \"" + std::string(trim(parts[i])) + "\" in " + std::string(text));
    accelerator.modifiers |= found->bit;
  }
  const std::string_view key = trim(parts.back());
  // A trailing '+' such as "Ctrl+" leaves the key empty.
  if (key.empty()) return fail("The combination " + std::string(text) + " has no key");
  // "Ctrl+Shift" ends in a modifier's name and gets its own message rather than "Unknown key".
  if (std::ranges::any_of(kModifiers, [&](const Modifier& m) { return m.written == lower(key); })) {
    return fail("The combination " + std::string(text) + " has no key besides its modifiers");
  }
  auto keysym = keysym_for(key);
  if (!keysym) return fail("Unknown key \"" + std::string(key) + "\" in " + std::string(text));
  accelerator.key = std::move(*keysym);
  const uint32_t holding = shell::kModCtrl | shell::kModAlt | shell::kModSuper;
  // "Shift+A" is refused because typing A would trigger it, while "F5" alone or "Shift+F5" passes
  // through the function-key test.
  if ((accelerator.modifiers & holding) == 0 && !function_key_number(accelerator.key)) {
    return fail(std::string(text) +
                " can't be a shortcut: it needs Ctrl, Alt or Super, or else a function key, so that typing " +
                key_label(accelerator.key) + " still types it");
  }
  return accelerator;
}

Result<std::optional<shell::Accelerator>> shortcut_from_setting(std::string_view stored) {
  // A blank setting is no shortcut: a success holding nothing, not an error.
  if (trim(stored).empty()) return std::optional<shell::Accelerator>{};
  // Compared after trimming, so spaces around the default's name still select it.
  if (trim(stored) == kPlatformDefaultSetting) return std::optional(platform_default_shortcut());
  auto parsed = parse_accelerator(stored);
  if (!parsed) return std::unexpected(parsed.error());
  return std::optional(std::move(*parsed));
}

std::string accelerator_label(const shell::Accelerator& accelerator) {
  std::string label;
  // The order is fixed whatever was written: "super+shift+v" is labelled "Shift+Super+V".
  if (accelerator.modifiers & shell::kModCtrl) label += "Ctrl+";
  if (accelerator.modifiers & shell::kModAlt) label += "Alt+";
  if (accelerator.modifiers & shell::kModShift) label += "Shift+";
  if (accelerator.modifiers & shell::kModSuper) label += "Super+";
  return label + key_label(accelerator.key);
}

}  // namespace orvane::keys
