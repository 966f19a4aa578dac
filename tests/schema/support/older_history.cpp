/*
 * Builds the older histories that the upgrade tests start from and takes the snapshots they
 * compare. migrations_before cuts the registered list at a named migration. write_older_history
 * lets a bridge lay those migrations down, then runs one SQL script that fills clipboard_history
 * from a recursive counter, adds image text when asked, deletes the newest row and changes a
 * setting. read_kept and expect_kept read the same parts before and after an upgrade, so a test
 * calls write, read_kept, the upgrade, then expect_kept.
 */
#include "support/older_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "schema/migrations.h"

namespace orvane::schema::test {

using sql::test_support::call_ok;
using sql::test_support::raw_exec;
using sql::test_support::raw_query;

// The slice holds every migration before the described one and leaves that one out. When no
// description matches, the EXPECT fails and the slice is the whole list.
sql::MigrationList migrations_before(std::string_view description) {
  const auto all = migrations().at(kUrl);
  const auto found = std::ranges::find(all, description, &sql::Migration::description);
  EXPECT_NE(found, all.end()) << "no migration \"" << description << "\"";
  return {{kUrl, std::vector<sql::Migration>(all.begin(), found)}};
}

void write_older_history(const std::filesystem::path& dir, const sql::MigrationList& older, const OlderHistory& shape) {
  {
    sql::Bridge bridge(dir, older);
    call_ok(bridge, "load", {{"db", kUrl}});
  }
  const std::string n = std::to_string(shape.rows);
  // Each i from 1 to rows becomes one row. Every tenth is an image stored as hex, which doubles
  // image_bytes. Every other seventh is a long run of 'x' with a preview. The rest are short
  // texts. Rows where i % 9 == 0 are pinned. With the defaults, 10, 20, 30 and 40 are images, 7,
  // 14, 21, 28 and 35 are long texts, and 9, 18, 27 and 36 are pinned. Rows after
  // same_second_after share one timestamp, so only id breaks the tie in the listing.
  std::string script =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
      ")"
      " INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at)"
      " SELECT CASE WHEN i % 10 = 0 THEN hex(randomblob(" +
      std::to_string(shape.image_bytes) +
      ")) WHEN i % 7 = 0 THEN printf('%.300c', 'x') || i"
      "             ELSE 'text ' || i END,"
      "        CASE WHEN i % 10 = 0 THEN 'image' ELSE 'text' END,"
      "        CASE WHEN i % 10 = 0 THEN 'thumb' || i WHEN i % 7 = 0 THEN printf('%.200c', 'x') END,"
      "        'hash-' || i, i % 9 = 0,"
      "        CASE WHEN i > " +
      std::to_string(shape.same_second_after) +
      " THEN '2024-05-01 12:00:00' ELSE datetime('2024-01-01', '+' || i || ' minutes') END"
      " FROM n;";
  // Left out for histories whose migrations come before the image_text table.
  if (shape.image_text) {
    script +=
        " INSERT INTO image_text (entry_id, text) SELECT id, 'words ' || id FROM clipboard_history"
        "   WHERE content_type = 'image';";
  }
  // Removing id n leaves rows - 1 rows (59 of 60). The tests then expect the next insert to get n
  // + 1 and not reuse n.
  script += " DELETE FROM clipboard_history WHERE id = " + n + ";";
  // UPDATE changes only an existing row, so the history_limit setting must already have been
  // seeded by the older migrations.
  script += std::string(" UPDATE settings SET value = '") + shape.history_limit + "' WHERE key = 'history_limit';";
  raw_exec(dir / "orvane.db", script);
}

// The listing uses the same ordering as the panel's listing query. Parts that are not asked for
// stay empty, so they compare equal.
KeptHistory read_kept(const std::filesystem::path& file, KeptParts parts) {
  return {
      .rows = raw_query(file,
                        "SELECT id, content, content_type, preview, content_hash, is_pinned, created_at"
                        " FROM clipboard_history ORDER BY id"),
      .listing = raw_query(file, "SELECT id FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC, id DESC"),
      .image_text = parts.image_text ? raw_query(file, "SELECT entry_id, text FROM image_text ORDER BY entry_id")
                                     : sql::test_support::TextRows{},
      .settings = parts.settings ? raw_query(file, "SELECT key, value FROM settings ORDER BY key")
                                 : sql::test_support::TextRows{},
  };
}

// Each check is non-fatal, so every part that changed is reported, not just the first.
void expect_kept(const std::filesystem::path& file, const KeptHistory& before, KeptParts parts) {
  const KeptHistory after = read_kept(file, parts);
  EXPECT_EQ(after.rows, before.rows) << "the rows changed";
  EXPECT_EQ(after.listing, before.listing) << "the listing order changed";
  EXPECT_EQ(after.image_text, before.image_text) << "the text read from images changed";
  EXPECT_EQ(after.settings, before.settings) << "the settings changed";
}

}  // namespace orvane::schema::test
