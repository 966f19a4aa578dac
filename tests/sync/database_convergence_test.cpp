// The merge's property again, through the database: three devices with real
// files change their history and snippets with the page's statements at
// random, run rounds with the shared folder at random moments (so each reads
// the others' logs part way, in differing orders), and once all have run
// rounds to the end they show the same rows.
#include <gtest/gtest.h>

#include <random>

#include "sync_fixture.h"

namespace orvane::sync::test {
namespace {

class DatabaseConvergence : public SyncDevices, public ::testing::WithParamInterface<unsigned> {};

void random_change(TestDevice& device, std::mt19937& random) {
  const auto pick = [&](const Rows& rows) { return rows[random() % rows.size()][0]; };
  const Rows entries = device.query("SELECT id FROM clipboard_history");
  const Rows snippets = device.query("SELECT id FROM snippets");
  switch (random() % 8) {
    case 0:
    case 1: device.copy_text("text" + std::to_string(random() % 10)); break;
    case 2:
      if (!entries.empty()) {
        device.exec("UPDATE clipboard_history SET is_pinned = 1 - is_pinned WHERE id = " + pick(entries));
      }
      break;
    case 3:
      if (!entries.empty()) device.exec("DELETE FROM clipboard_history WHERE id = " + pick(entries));
      break;
    case 4:
      device.exec("INSERT INTO snippets (title, content) VALUES ('s" + std::to_string(random() % 100) + "', 'c')");
      break;
    case 5:
      if (!snippets.empty()) {
        device.exec("UPDATE snippets SET content = '" + device.name + std::to_string(random() % 100) +
                    "' WHERE id = " + pick(snippets));
      }
      break;
    case 6:
      if (!snippets.empty()) device.exec("DELETE FROM snippets WHERE id = " + pick(snippets));
      break;
    default: break;
  }
}

TEST_P(DatabaseConvergence, AllDevicesEndWithTheSameRows) {
  std::mt19937 random(GetParam());
  std::vector<TestDevice*> devices{&add_device("alpha"), &add_device("beta"), &add_device("gamma")};
  for (int step = 0; step < 150; ++step) {
    TestDevice& device = *devices[random() % devices.size()];
    if (random() % 3 == 0) {
      round(device);
    } else {
      random_change(device, random);
    }
  }
  settle();
  for (TestDevice* device : devices) {
    EXPECT_EQ(device->history(), devices[0]->history()) << device->name << " seed " << GetParam();
    EXPECT_EQ(device->snippets(), devices[0]->snippets()) << device->name << " seed " << GetParam();
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DatabaseConvergence, ::testing::Range(1u, 21u));

}  // namespace
}  // namespace orvane::sync::test
