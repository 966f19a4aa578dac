// A history as an older Orvane left it, for the tests of each migration that
// must keep every row: the database made by the migrations before the one
// under test, filled with what a user's history holds, and what the test
// compares before and after the upgrade.
#pragma once

#include <filesystem>
#include <string_view>

#include "sql/bridge.h"
#include "support/sql_test_support.h"

namespace orvane::schema::test {

inline constexpr const char* kUrl = "sqlite:orvane.db";

// Every registered migration before the one described so (it must exist).
sql::MigrationList migrations_before(std::string_view description);

struct OlderHistory {
  int rows = 40;               // ids 1..rows; the newest is deleted again
  int image_bytes = 200000;    // random bytes of every tenth row, an image (stored as hex)
  int same_second_after = 30;  // the rows after this one share one second
  bool image_text = true;      // text read from each image (a table of version 3 on)
  const char* history_limit = "123";
};

// Lays the older migrations down in `dir`/orvane.db, then writes texts, long
// texts with previews, images, pinned rows, rows stamped in one second, text
// read from images, a changed setting and a deleted newest id.
void write_older_history(const std::filesystem::path& dir, const sql::MigrationList& older,
                         const OlderHistory& shape = {});

// What an upgrade must keep, read straight from the file.
struct KeptHistory {
  sql::test_support::TextRows rows;        // every column of every row, by id
  sql::test_support::TextRows listing;     // ids in the listing's order
  sql::test_support::TextRows image_text;  // when read (a table of version 3 on)
  sql::test_support::TextRows settings;    // when read (later versions seed new ones)
};
struct KeptParts {
  bool image_text = true;
  bool settings = true;
};
KeptHistory read_kept(const std::filesystem::path& file, KeptParts parts = {});
// Each part the same after the upgrade as before it.
void expect_kept(const std::filesystem::path& file, const KeptHistory& before, KeptParts parts = {});

}  // namespace orvane::schema::test
