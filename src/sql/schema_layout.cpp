/*
 * Reads a database's table layout and compares it with the layouts the registered migrations
 * produce. read_schema_layout lists tables by name, then each table's columns in declared order
 * with upper-cased types. matching_layout_version replays the migration scripts on an in-memory
 * database and reads the layout after each one, so both sides are described by the same code.
 */
#include "sql/schema_layout.h"

#include <algorithm>
#include <cctype>

#include "sql/migrator.h"
#include "sql/statement.h"
#include "sql/text_search.h"

namespace orvane::sql {
namespace {

std::string column_string(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  return text ? text : "";
}

std::string upper(std::string text) {
  // Declared types are compared upper-cased, so "text" and "TEXT" count as the same type.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

Status exec_script(sqlite3* db, const std::string& script) {
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(last_error(db));
  return {};
}

}  // namespace

Result<SchemaLayout> read_schema_layout(sqlite3* db) {
  // The backslash escape makes _ literal; unescaped, it matches any character and would also drop
  // a table such as sqliteX. Ordering by name makes the comparison independent of creation order.
  auto tables = prepare_single(db,
                               "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                               "ESCAPE '\\' AND name <> ?1 ORDER BY name");
  if (!tables) return fail(tables.error());
  sqlite3_bind_text(tables->get(), 1, kBookkeepingTable.data(), static_cast<int>(kBookkeepingTable.size()),
                    SQLITE_STATIC);
  SchemaLayout layout;
  int rc;
  while ((rc = sqlite3_step(tables->get())) == SQLITE_ROW) layout.push_back({column_string(tables->get(), 0), {}});
  if (rc != SQLITE_DONE) return fail(last_error(db));
  for (TableLayout& table : layout) {
    auto columns = prepare_single(db, "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid");
    if (!columns) return fail(columns.error());
    // SQLITE_TRANSIENT makes SQLite copy the name, since this statement is finalized at the end of
    // each iteration.
    sqlite3_bind_text(columns->get(), 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
    while ((rc = sqlite3_step(columns->get())) == SQLITE_ROW) {
      table.columns.emplace_back(column_string(columns->get(), 0), upper(column_string(columns->get(), 1)));
    }
    if (rc != SQLITE_DONE) return fail(last_error(db));
  }
  return layout;
}

Result<std::optional<int64_t>> matching_layout_version(sqlite3* db, const std::vector<Migration>& registered) {
  auto found = read_schema_layout(db);
  if (!found) return fail(found.error());
  // With no tables at all there is nothing to adopt, and the file counts as version 0.
  if (found->empty()) return std::optional<int64_t>(0);

  // Each version's layout, made by running the shipped scripts in order on
  // an empty database in memory: nothing is described twice.
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
  ConnectionHandle reference(raw);
  if (opened != SQLITE_OK) return fail("cannot build the reference layouts: out of memory");
  if (auto registered_search = register_text_search(reference.get()); !registered_search) {
    return fail(registered_search.error());
  }
  std::vector<const Migration*> ordered;
  for (const Migration& migration : registered) ordered.push_back(&migration);
  // Sorted by version, so the scripts run in order whatever the registration order.
  std::ranges::sort(ordered, {}, &Migration::version);
  std::optional<int64_t> matched;
  for (const Migration* migration : ordered) {
    // A script that cannot run on an empty database has no layout of its
    // own to match; the ones after it build on it, so stop there.
    if (!exec_script(reference.get(), migration->sql)) break;
    auto layout = read_schema_layout(reference.get());
    if (!layout) return fail(layout.error());
    // Later matches overwrite earlier ones: if version 3 only adds an index, versions 2 and 3
    // share a layout and 3 is answered.
    if (*layout == *found) matched = migration->version;
  }
  return matched;
}

}  // namespace orvane::sql
