/*
 * Checks how the local Syncthing GUI address and API key are read. parse_gui_endpoint gets
 * configuration text built around a single <gui> element, and find_gui_endpoint searches a
 * temporary home through an injected environment lookup. Each table case expects either a host,
 * port and key, or an error containing a given fragment. Apart from the Unix-socket case, that
 * error must also name the configuration path. The file-search tests write configuration files at
 * the default and XDG places, each with its own port, and read the port back to see which file was
 * chosen.
 */
#include "syncthing/gui_endpoint.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>

namespace orvane::syncthing {
namespace {

// Puts the given gui text between a folder and an options element, so the parser has to find <gui>
// among siblings. An empty argument leaves no gui element at all, which is what the "no gui" case
// relies on.
std::string config_with_gui(std::string_view gui) {
  return "<configuration version=\"36\">\n  <folder id=\"x\" path=\"/a\"></folder>\n" + std::string(gui) +
         "\n  <options><listenAddress>default</listenAddress></options>\n</configuration>\n";
}

struct EndpointCase {
  const char* name;
  const char* gui;
  // An empty host marks an error case; key_or_error then holds a fragment the error message must
  // contain.
  const char* host;  // empty: an error is expected
  uint16_t port;
  const char* key_or_error;
};

TEST(GuiEndpoint, ReadsTheAddressAndKeyOrSaysWhatIsWrong) {
  const EndpointCase cases[] = {
      {"plain", R"(<gui enabled="true" tls="false"><address>127.0.0.1:8384</address><apikey>abcDEF123</apikey></gui>)",
       "127.0.0.1", 8384, "abcDEF123"},
      {"spaced",
       "<gui enabled=\"true\" tls=\"false\" debugging=\"false\">\n  <address> 127.0.0.1:9000 </address>\n  "
       "<apikey>\n k1 \n</apikey>\n  <theme>default</theme>\n</gui>",
       "127.0.0.1", 9000, "k1"},
      {"every address", R"(<gui enabled="true"><address>0.0.0.0:8384</address><apikey>k</apikey></gui>)", "127.0.0.1",
       8384, "k"},
      {"no host", R"(<gui enabled="true"><address>:8385</address><apikey>k</apikey></gui>)", "127.0.0.1", 8385, "k"},
      {"ipv6", R"(<gui enabled="true"><address>[::1]:8386</address><apikey>k</apikey></gui>)", "::1", 8386, "k"},
      {"with scheme", R"(<gui enabled="true"><address>http://localhost:8387/</address><apikey>k</apikey></gui>)",
       "localhost", 8387, "k"},
      {"entity", R"(<gui enabled="true"><address>127.0.0.1:1</address><apikey>a&amp;b</apikey></gui>)", "127.0.0.1", 1,
       "a&b"},
      {"no key", R"(<gui enabled="true"><address>127.0.0.1:8384</address></gui>)", "", 0, "no API key found in"},
      {"empty key", R"(<gui enabled="true"><address>127.0.0.1:8384</address><apikey></apikey></gui>)", "", 0,
       "no API key found in"},
      {"tls", R"(<gui enabled="true" tls="true"><address>127.0.0.1:8384</address><apikey>k</apikey></gui>)", "", 0,
       "HTTPS"},
      {"off", R"(<gui enabled="false"><address>127.0.0.1:8384</address><apikey>k</apikey></gui>)", "", 0, "turned off"},
      {"unix socket", R"(<gui enabled="true"><address>unix:///run/st.sock</address><apikey>k</apikey></gui>)", "", 0,
       "Unix socket"},
      {"no port", R"(<gui enabled="true"><address>127.0.0.1</address><apikey>k</apikey></gui>)", "", 0,
       "cannot read the GUI address"},
      {"bad port", R"(<gui enabled="true"><address>127.0.0.1:99999</address><apikey>k</apikey></gui>)", "", 0,
       "cannot read the GUI address"},
      {"no gui", "", "", 0, "no GUI settings found in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = parse_gui_endpoint(config_with_gui(c.gui), "/home/u/.config/syncthing/config.xml");
    // Tests only the first character, so an empty host string selects the error branch.
    if (*c.host) {
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(got->host, c.host);
      EXPECT_EQ(got->port, c.port);
      EXPECT_EQ(got->api_key, c.key_or_error);
      EXPECT_EQ(got->config_path, "/home/u/.config/syncthing/config.xml");
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_NE(got.error().find(c.key_or_error), std::string::npos) << got.error();
      // The Unix-socket error is the one case not required to name the configuration file.
      if (std::string_view(c.name) != "unix socket") {
        EXPECT_NE(got.error().find("/home/u/.config/syncthing/config.xml"), std::string::npos) << got.error();
      }
    }
  }
}

TEST(GuiEndpoint, ANestedDefaultsGuiIsNotTakenForTheRealOne) {
  // The key is read from the <gui> element, not from some other apikey.
  const auto got = parse_gui_endpoint(
      "<configuration><gui enabled=\"true\"><address>127.0.0.1:7000</address><apikey>real</apikey></gui>"
      "<options><apikey>other</apikey></options></configuration>",
      "/c");
  // There is no tls attribute here, and the parse still succeeds.
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->api_key, "real");
}

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place; the resulting directory serves as the fake HOME.
    char pattern[] = "/tmp/orvane-syncthing-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(home); }
  // The files written here differ only in their port, so the port read back shows which file was
  // found.
  void write(const std::filesystem::path& path, std::string_view port) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << config_with_gui("<gui enabled=\"true\"><address>127.0.0.1:" + std::string(port) +
                                           "</address><apikey>key</apikey></gui>");
  }
  // vars is taken by value, and HOME is added only if it is absent, since emplace does not
  // overwrite. The lambda captures this copy, so it outlives the call. A name that is not set
  // reads as an empty string.
  EnvLookup env(std::map<std::string, std::string> vars) {
    vars.emplace("HOME", home.string());
    return [vars](const char* name) {
      const auto found = vars.find(name);
      return found == vars.end() ? std::string() : found->second;
    };
  }
  std::filesystem::path home;
};

// With both files present, the one under .config wins (port 1111). Once .config is removed, the
// search falls through to .local/state (port 2222).
TEST_F(TempHome, TheConfigurationDirComesBeforeTheStateDir) {
  write(home / ".config/syncthing/config.xml", "1111");
  write(home / ".local/state/syncthing/config.xml", "2222");
  auto got = find_gui_endpoint(env({}));
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->port, 1111);

  std::filesystem::remove_all(home / ".config");
  got = find_gui_endpoint(env({}));
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->port, 2222);
}

TEST_F(TempHome, TheXdgVariablesMoveBothPlacesAndARelativeOneIsIgnored) {
  write(home / "xdg-config/syncthing/config.xml", "3333");
  write(home / "xdg-state/syncthing/config.xml", "4444");
  // An absolute XDG_CONFIG_HOME is used, giving 3333. In the second call the relative value is
  // skipped, ~/.config holds no file, and XDG_STATE_HOME supplies 4444.
  auto got = find_gui_endpoint(env({{"XDG_CONFIG_HOME", (home / "xdg-config").string()}}));
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->port, 3333);
  got = find_gui_endpoint(env({{"XDG_CONFIG_HOME", "relative"}, {"XDG_STATE_HOME", (home / "xdg-state").string()}}));
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->port, 4444);
}

TEST_F(TempHome, NoConfigurationNamesBothPlacesLookedAt) {
  // The home directory is empty, so the search fails, and the error must list both default paths
  // it tried.
  const auto got = find_gui_endpoint(env({}));
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().find((home / ".config/syncthing/config.xml").string()), std::string::npos) << got.error();
  EXPECT_NE(got.error().find((home / ".local/state/syncthing/config.xml").string()), std::string::npos) << got.error();
}

}  // namespace
}  // namespace orvane::syncthing
