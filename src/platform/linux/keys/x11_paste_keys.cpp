#include "platform/linux/keys/x11_paste_keys.h"

#include <array>
#include <memory>
#include <vector>

namespace orvane::x11_keys {
namespace {

bool key_down(const std::array<char, 32>& keymap, KeyCode code) { return (keymap[code / 8] & (1 << (code % 8))) != 0; }

void release_held_modifiers(Display* display) {
  std::array<char, 32> keymap{};
  XQueryKeymap(display, keymap.data());
  std::unique_ptr<XModifierKeymap, int (*)(XModifierKeymap*)> map(XGetModifierMapping(display), XFreeModifiermap);
  if (!map) return;
  for (int i = 0; i < 8 * map->max_keypermod; ++i) {
    const KeyCode code = map->modifiermap[i];
    if (code != 0 && key_down(keymap, code)) XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
}

}  // namespace

Status type_combination(Display* display, const shell::Accelerator& keys) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    return fail("the X server has no XTest extension");
  }
  std::vector<KeyCode> chord;
  auto add = [&](KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code != 0) chord.push_back(code);
    return code != 0;
  };
  if ((keys.modifiers & shell::kModCtrl) && !add(XK_Control_L)) return fail("no Control key on this keyboard");
  if ((keys.modifiers & shell::kModShift) && !add(XK_Shift_L)) return fail("no Shift key on this keyboard");
  if ((keys.modifiers & shell::kModAlt) && !add(XK_Alt_L)) return fail("no Alt key on this keyboard");
  if ((keys.modifiers & shell::kModSuper) && !add(XK_Super_L)) return fail("no Super key on this keyboard");
  const KeySym key = XStringToKeysym(keys.key.c_str());
  if (key == NoSymbol || !add(key)) return fail("no " + keys.key + " key on this keyboard");

  release_held_modifiers(display);
  for (const KeyCode code : chord) XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (auto code = chord.rbegin(); code != chord.rend(); ++code) XTestFakeKeyEvent(display, *code, False, CurrentTime);
  XSync(display, False);
  return {};
}

}  // namespace orvane::x11_keys
