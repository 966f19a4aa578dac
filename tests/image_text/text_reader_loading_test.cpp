// Tesseract is a module of its own, loaded when the first image is read: the
// panel's start does not pay for it. Against the real module and Tesseract.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "image_text/text_reader.h"
#include "image_text/text_reader_loading.h"
#include "support/sql_test_support.h"

namespace orvane::image_text {
namespace {

using sql::test_support::TempDir;
using sql::test_support::write_bytes;

bool tesseract_mapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libtesseract") != std::string::npos;
}

// Each test runs in a process of its own (gtest_discover_tests), so this one
// sees the process as the panel starts it.
TEST(TextReaderLoadingTest, TesseractIsLoadedOnlyWhenTheFirstReaderOpens) {
  EXPECT_FALSE(tesseract_mapped());
  EXPECT_EQ(text_reader_module_if_loaded(), nullptr);
  // Letting go of caches never read must not load it either.
  TextReader::release_shared_caches();
  EXPECT_FALSE(tesseract_mapped());

  auto reader = TextReader::open();
  ASSERT_TRUE(reader) << reader.error();
  EXPECT_TRUE(tesseract_mapped());
  EXPECT_NE(text_reader_module_if_loaded(), nullptr);
  // A blank page reads as no text, through the module.
  const shell::RgbaImage white{64, 32, std::vector<uint8_t>(64 * 32 * 4, 255)};
  auto text = reader->read(white);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "");
}

TEST(TextReaderLoadingTest, TheBuiltModuleIsFoundAndItsVersionChecked) {
  auto module = text_reader_module();
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ((*module)->version, kTextReaderModuleVersion);
  // The same module however often it is asked for.
  EXPECT_EQ(*text_reader_module(), *module);
}

TEST(TextReaderLoadingTest, WhatIsNotTheModuleIsRefusedWithTheReason) {
  TempDir dir;
  const auto text_file = dir.path() / "orvane-text-reader.so";
  write_bytes(text_file, "not a shared object\n");
  struct Case {
    std::filesystem::path path;
    std::string said;
  };
  for (const Case& c : {Case{dir.path() / "missing.so", "missing.so"}, Case{text_file, "orvane-text-reader.so"}}) {
    SCOPED_TRACE(c.path.string());
    auto module = load_text_reader_module(c.path);
    ASSERT_FALSE(module);
    EXPECT_NE(module.error().find(c.said), std::string::npos) << module.error();
  }
}

}  // namespace
}  // namespace orvane::image_text
