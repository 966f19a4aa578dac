// The one file of this suite compiled with the build's folders in it: every
// other file's compile command is then the same in every clone of the
// project, so ccache shares their objects between clones (tests/NOTES.md).
extern const char* const orvane_wayland_test_owner_path;
const char* const orvane_wayland_test_owner_path = WAYLAND_TEST_OWNER;
extern const char* const orvane_x_primary_owner_path;
const char* const orvane_x_primary_owner_path = X_PRIMARY_OWNER;
