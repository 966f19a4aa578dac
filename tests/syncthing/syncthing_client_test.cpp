/*
 * Tests share_sync_folder and syncthing_devices against FakeSyncthing, an in-memory REST API. Its
 * send function answers GET reads from its own JSON members and records each folder POST in posts.
 * A test sets up those members, calls the client with api(), then checks the returned JSON and
 * what was posted. Because api() captures this, each RestApi is only usable while its
 * FakeSyncthing is alive. The cases cover creating the folder, extending an existing one, refusals
 * that post nothing, reporting device status, and passing on a transport failure.
 */
#include "syncthing/syncthing_client.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace orvane::syncthing {
namespace {

using nlohmann::json;

// kMe is the ID that /rest/system/status reports as myID. The tests expect it to head a new
// folder's device list and to be left out of the lists of other devices.
constexpr const char* kMe = "AAAAAAA-ME";
constexpr const char* kLaptop = "BBBBBBB-LAPTOP";
constexpr const char* kDesk = "CCCCCCC-DESK";

// A Syncthing that answers from its configuration and records the posts.
struct FakeSyncthing {
  // The laptop is unpaused and the desk is paused, matching the connections entries below.
  json devices = json::array({{{"deviceID", kMe}, {"name", "this one"}},
                              {{"deviceID", kLaptop}, {"name", "laptop"}, {"paused", false}},
                              {{"deviceID", kDesk}, {"name", "desk"}, {"paused", true}}});
  json folders = json::array();
  json connections = {{"connections",
                       {{kLaptop, {{"connected", true}, {"paused", false}, {"address", "127.0.0.1:22000"}}},
                        {kDesk, {{"connected", false}, {"paused", true}, {"address", ""}}}}}};
  std::vector<json> posts;
  int status = 200;

  RestApi api() {
    return {.send = [this](std::string_view method, std::string_view target,
                           std::string_view body) -> Result<HttpResponse> {
              // Any status other than 200 answers every request with that status and "CSRF Error",
              // standing in for a refused key; nothing is recorded.
              if (status != 200) return HttpResponse{status, "CSRF Error"};
              if (method == "POST" && target == "/rest/config/folders") {
                posts.push_back(json::parse(body));
                return HttpResponse{200, ""};
              }
              // Each read path maps to a pointer to a member, so a test that edits devices,
              // folders or connections changes the next answer. The static map holds no this, so
              // every instance can share it.
              static const std::map<std::string, json FakeSyncthing::*> kReads = {
                  {"/rest/config/devices", &FakeSyncthing::devices},
                  {"/rest/config/folders", &FakeSyncthing::folders},
                  {"/rest/system/connections", &FakeSyncthing::connections}};
              if (method == "GET" && target == "/rest/system/status") {
                return HttpResponse{200, json{{"myID", kMe}}.dump()};
              }
              // Only GETs are served here; any other method or unknown path gets a 404.
              if (const auto read = kReads.find(std::string(target)); method == "GET" && read != kReads.end()) {
                return HttpResponse{200, (this->*(read->second)).dump()};
              }
              return HttpResponse{404, "404 page not found\n"};
            },
            .key_source = "/home/u/.config/syncthing/config.xml"};
  }
};

// Collects deviceID from each entry of the folder's devices in order, since the comparisons depend
// on that order.
std::vector<std::string> device_ids(const json& folder) {
  std::vector<std::string> ids;
  for (const auto& d : folder["devices"]) ids.push_back(d["deviceID"]);
  return ids;
}

TEST(SyncthingClient, ANewFolderIsSharedWithEveryKnownDeviceUnderOrvanesId) {
  FakeSyncthing st;
  const auto got = share_sync_folder(st.api(), "/home/u/Orvane Sync");
  ASSERT_TRUE(got.has_value()) << got.error();
  ASSERT_EQ(st.posts.size(), 1u);
  const json& posted = st.posts[0];
  EXPECT_EQ(posted["id"], kFolderId);
  EXPECT_EQ(posted["path"], "/home/u/Orvane Sync");
  EXPECT_EQ(posted["type"], "sendreceive");
  EXPECT_EQ(posted["fsWatcherEnabled"], true);
  EXPECT_EQ(posted["fsWatcherDelayS"], 1);
  // This device comes first, then the others in configuration order, including the paused desk.
  EXPECT_EQ(device_ids(posted), (std::vector<std::string>{kMe, kLaptop, kDesk}));
  EXPECT_EQ((*got)["added"], true);
  // The returned devices list leaves out this device, naming only the others.
  EXPECT_EQ((*got)["devices"], json::array({kLaptop, kDesk}));
}

TEST(SyncthingClient, AFolderAlreadyThereGainsOnlyTheMissingDevicesAndKeepsItsEntries) {
  FakeSyncthing st;
  // The folder's path has a trailing slash, yet it must still match the requested path without
  // one.
  st.folders = json::array(
      {{{"id", "abcd-1234"},
        {"path", "/home/u/Orvane Sync/"},
        {"label", "mine"},
        {"devices", json::array({{{"deviceID", kMe}}, {{"deviceID", kLaptop}, {"encryptionPassword", "pw"}}})}}});
  const auto got = share_sync_folder(st.api(), "/home/u/Orvane Sync");
  ASSERT_TRUE(got.has_value()) << got.error();
  ASSERT_EQ(st.posts.size(), 1u);
  EXPECT_EQ(st.posts[0]["id"], "abcd-1234");
  EXPECT_EQ(st.posts[0]["label"], "mine");
  EXPECT_EQ(device_ids(st.posts[0]), (std::vector<std::string>{kMe, kLaptop, kDesk}));
  // The existing laptop entry keeps its extra fields; only kDesk is appended.
  EXPECT_EQ(st.posts[0]["devices"][1]["encryptionPassword"], "pw");
  EXPECT_EQ((*got)["added"], false);

  // Once complete, asking again changes nothing.
  st.folders[0] = st.posts[0];
  st.posts.clear();
  ASSERT_TRUE(share_sync_folder(st.api(), "/home/u/Orvane Sync").has_value());
  EXPECT_TRUE(st.posts.empty());
}

TEST(SyncthingClient, RefusalsAreSaidInWordsAndNothingIsPosted) {
  struct Case {
    const char* name;
    std::function<void(FakeSyncthing&)> arrange;
    std::filesystem::path folder;
    const char* error;
  };
  // These cases cover our ID held by another path (the error names that path), a 403 (the error
  // names the key's source file), an empty folder, and a relative folder. In each one, posts stays
  // empty.
  const Case cases[] = {
      {"our id taken by another path",
       [](FakeSyncthing& st) {
         st.folders = json::array({{{"id", kFolderId}, {"path", "/elsewhere"}, {"devices", json::array()}}});
       },
       "/home/u/Orvane Sync", "/elsewhere"},
      {"wrong key", [](FakeSyncthing& st) { st.status = 403; }, "/home/u/Orvane Sync",
       "Syncthing refused the API key found in /home/u/.config/syncthing/config.xml"},
      {"no folder set up", [](FakeSyncthing&) {}, "", "set up sync with a folder first"},
      {"relative folder", [](FakeSyncthing&) {}, "Sync", "full path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSyncthing st;
    c.arrange(st);
    const auto got = share_sync_folder(st.api(), c.folder);
    ASSERT_FALSE(got.has_value());
    EXPECT_NE(got.error().find(c.error), std::string::npos) << got.error();
    EXPECT_TRUE(st.posts.empty());
  }
}

TEST(SyncthingClient, DevicesSayWhichAreConnectedPausedAndShareTheFolder) {
  FakeSyncthing st;
  st.folders = json::array({{{"id", kFolderId},
                             {"path", "/home/u/Orvane Sync"},
                             {"devices", json::array({{{"deviceID", kMe}}, {{"deviceID", kLaptop}}})}}});
  const auto got = syncthing_devices(st.api(), "/home/u/Orvane Sync");
  ASSERT_TRUE(got.has_value()) << got.error();
  // Each entry in devices joins the configured name with the connection state and with whether the
  // folder's device list includes that ID; this device is reported apart.
  EXPECT_EQ((*got)["this_device"], (json{{"id", kMe}, {"name", "this one"}}));
  EXPECT_EQ((*got)["folder"], (json{{"id", kFolderId}, {"path", "/home/u/Orvane Sync"}}));
  ASSERT_EQ((*got)["devices"].size(), 2u);
  EXPECT_EQ((*got)["devices"][0], (json{{"id", kLaptop},
                                        {"name", "laptop"},
                                        {"connected", true},
                                        {"paused", false},
                                        {"address", "127.0.0.1:22000"},
                                        {"shares_folder", true}}));
  EXPECT_EQ((*got)["devices"][1]["connected"], false);
  EXPECT_EQ((*got)["devices"][1]["paused"], true);
  // The desk is missing from the folder's devices, so it reports false here.
  EXPECT_EQ((*got)["devices"][1]["shares_folder"], false);

  // A folder Syncthing does not have: the devices still, no folder.
  const auto other = syncthing_devices(st.api(), "/somewhere/else");
  ASSERT_TRUE(other.has_value()) << other.error();
  EXPECT_TRUE((*other)["folder"].is_null());
  EXPECT_EQ((*other)["devices"][0]["shares_folder"], false);
}

TEST(SyncthingClient, ATransportFailureIsPassedOnAsIs) {
  // send fails before any HTTP response exists; both client functions must return an error
  // containing that message.
  const RestApi down{.send = [](std::string_view, std::string_view, std::string_view) -> Result<HttpResponse> {
                       return fail("Syncthing is not running (nothing answers at 127.0.0.1:8384: Connection refused)");
                     },
                     .key_source = "k"};
  const auto devices = syncthing_devices(down, "/f");
  ASSERT_FALSE(devices.has_value());
  EXPECT_NE(devices.error().find("Syncthing is not running"), std::string::npos);
  const auto shared = share_sync_folder(down, "/f");
  ASSERT_FALSE(shared.has_value());
  EXPECT_NE(shared.error().find("Syncthing is not running"), std::string::npos);
}

}  // namespace
}  // namespace orvane::syncthing
