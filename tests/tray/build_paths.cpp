// The one file of this suite compiled with the build's folders in it: every
// other file's compile command is then the same in every clone of the
// project, so ccache shares their objects between clones (tests/NOTES.md).
extern const char* const orvane_source_dir_path;
const char* const orvane_source_dir_path = ORVANE_SOURCE_DIR;
