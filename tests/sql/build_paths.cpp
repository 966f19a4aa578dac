// The one file of this suite compiled with the build's folders in it: every
// other file's compile command is then the same in every clone of the
// project, so ccache shares their objects between clones (tests/NOTES.md).
extern const char* const orvane_sql_driver_path;
const char* const orvane_sql_driver_path = ORVANE_SQL_DRIVER;
