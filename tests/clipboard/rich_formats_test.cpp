// Copies of files and formatted text: reading the file-list targets as file
// managers write them, the HTML as owners offer it, and what a poll then
// announces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"
#include "clipboard/file_list.h"
#include "clipboard/poller.h"
#include "clipboard/rich_formats.h"
#include "clipboard/rich_reading.h"
#include "fake_clipboard.h"

namespace orvane::clipboard {
namespace {

using shell::Json;
using test_support::FakeClipboard;
using test_support::payloads;
using Uris = std::vector<std::string>;

// Each case gives the raw text/uri-list bytes and the URIs expected from parsing them.
struct UriListCase {
  const char* name;
  std::string text;
  Uris uris;
};
void PrintTo(const UriListCase& c, std::ostream* out) { *out << c.name; }

class UriLists : public ::testing::TestWithParam<UriListCase> {};

TEST_P(UriLists, ParseAsFileManagersWriteThem) { EXPECT_EQ(parse_uri_list(GetParam().text), GetParam().uris); }

// Lines may end in CRLF or LF, a final line ending is optional, lines starting with '#' and blank
// lines are skipped, lines that are not URIs are dropped, and a trailing NUL is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, UriLists,
    ::testing::Values(UriListCase{"crlf",
                                  "file:///home/a/x.txt\r\nfile:///home/a/y%20z.pdf\r\n",
                                  {"file:///home/a/x.txt", "file:///home/a/y%20z.pdf"}},
                      UriListCase{"lf_no_final_end", "file:///a\nfile:///b", {"file:///a", "file:///b"}},
                      UriListCase{"comments_and_blank_lines",
                                  "# made by a file manager\r\n\r\nfile:///a\r\n#file:///not\r\n",
                                  {"file:///a"}},
                      UriListCase{"not_uris", "just some words\r\n/absolute/path\r\n", {}},
                      UriListCase{"trailing_nul", std::string("file:///a\r\n\0", 12), {"file:///a"}},
                      UriListCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case gives the raw bytes of a file-manager copy target and what parsing should yield.
struct CopiedFilesCase {
  const char* name;
  std::string text;
  std::optional<std::string> operation;  // nothing: not a file list
  Uris uris;
};
void PrintTo(const CopiedFilesCase& c, std::ostream* out) { *out << c.name; }

class CopiedFiles : public ::testing::TestWithParam<CopiedFilesCase> {};

// The result exists only when the first line is an operation and URIs follow, and the test then
// checks both fields.
TEST_P(CopiedFiles, ParseWithTheirFirstLine) {
  const auto list = parse_copied_files(GetParam().text);
  ASSERT_EQ(list.has_value(), GetParam().operation.has_value());
  if (!list) return;
  EXPECT_EQ(list->operation, GetParam().operation);
  EXPECT_EQ(list->uris, GetParam().uris);
}

// Only "copy" and "cut" are accepted as operations; an operation with no URIs, a list with no
// operation line, or another word yields no list.
INSTANTIATE_TEST_SUITE_P(Cases, CopiedFiles,
                         ::testing::Values(
                             CopiedFilesCase{
                                 "copy", "copy\nfile:///a\nfile:///b%C3%A9", "copy", {"file:///a", "file:///b%C3%A9"}},
                             CopiedFilesCase{"cut_with_final_newline", "cut\nfile:///a\n", "cut", {"file:///a"}},
                             CopiedFilesCase{"crlf", "copy\r\nfile:///a\r\n", "copy", {"file:///a"}},
                             CopiedFilesCase{"no_operation", "file:///a\nfile:///b", std::nullopt, {}},
                             CopiedFilesCase{"operation_alone", "copy\n", std::nullopt, {}},
                             CopiedFilesCase{"other_word", "move\nfile:///a", std::nullopt, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UriCase {
  const char* uri;
  std::optional<std::string> path;
  std::string name;
};

// local_path gives a path only for file URIs with an empty or localhost host whose escapes all
// decode to non-NUL bytes. display_name decodes the last segment, ignoring a trailing slash, keeps
// it raw when an escape is bad, and falls back to the whole URI when there is no segment.
TEST(FileUris, PathsAndNamesAreDecoded) {
  const std::vector<UriCase> cases = {
      {"file:///home/me/Report%202024.pdf", "/home/me/Report 2024.pdf", "Report 2024.pdf"},
      {"file://localhost/tmp/%C3%A9t%C3%A9", "/tmp/\u00e9t\u00e9", "\u00e9t\u00e9"},
      {"file:///home/me/folder/", "/home/me/folder/", "folder"},
      {"file:///", "/", "file:///"},
      {"file://otherhost/share/a.txt", std::nullopt, "a.txt"},
      {"sftp://host/a.txt", std::nullopt, "a.txt"},
      {"file:///bad%zzescape", std::nullopt, "bad%zzescape"},
      {"file:///nul%00byte", std::nullopt, std::string("nul\0byte", 8)},
  };
  for (const UriCase& c : cases) {
    EXPECT_EQ(local_path(c.uri), c.path) << c.uri;
    EXPECT_EQ(display_name(c.uri), c.name) << c.uri;
  }
}

// uri_list_bytes ends every URI with CRLF, copied_files_bytes puts "copy" first and joins with LF
// without a final one, and file_list_text joins the decoded local paths; file_list_content and
// uris_of_content round-trip.
TEST(FileUris, BytesOfferedAgainAreWhatFileManagersWrite) {
  const Uris uris = {"file:///a%20b", "file:///c"};
  EXPECT_EQ(uri_list_bytes(uris), "file:///a%20b\r\nfile:///c\r\n");
  EXPECT_EQ(copied_files_bytes(uris), "copy\nfile:///a%20b\nfile:///c");
  EXPECT_EQ(file_list_text(uris), "/a b\n/c");
  EXPECT_EQ(uris_of_content(file_list_content(uris)), uris);
}

// Valid UTF-8 is kept, including a leading UTF-8 byte-order mark. A UTF-16 byte-order mark of
// either order makes the bytes transcode from UTF-16 with the mark dropped, an unpaired surrogate
// becomes a replacement sequence, and invalid UTF-8 is repaired.
TEST(HtmlText, IsMadeUtf8AsOwnersOfferIt) {
  EXPECT_EQ(html_as_utf8("<b>caf\xC3\xA9</b>"), "<b>caf\xC3\xA9</b>") << "valid UTF-8 is kept byte for byte";
  EXPECT_EQ(html_as_utf8("\xEF\xBB\xBF<i>x</i>"), "\xEF\xBB\xBF<i>x</i>");
  EXPECT_EQ(html_as_utf8(std::string("\xFF\xFE<\0b\0>\0\xE9\0", 10)), "<b>\xC3\xA9");
  EXPECT_EQ(html_as_utf8(std::string("\xFE\xFF\0<\xD8\x3D\xDE\x00", 8)), "<\xF0\x9F\x98\x80");
  EXPECT_EQ(html_as_utf8(std::string("\xFF\xFE\x00\xD8<\0", 6)), "\xEF\xBF\xBD<") << "an unpaired surrogate";
  EXPECT_EQ(html_as_utf8("<b>\xC3</b>"), "<b>\xEF\xBF\xBD</b>");
}

// Built without capture flags, so these polls cover only reading and announcing.
class RichPollTest : public ::testing::Test {
 protected:
  std::vector<Json> poll() { return payloads(poller.poll(clipboard)); }
  FakeClipboard clipboard;
  ClipboardPoller poller;
};

// The HTML rides along under formats while content and hash come from the plain text alone; kept()
// shows the clipboard also holding both for offering again.
TEST_F(RichPollTest, FormattedTextKeepsItsHtmlBesideTheText) {
  clipboard.offer("bold words");
  clipboard.offer_format("text/html", "<b>bold</b> words");
  const auto announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].at("content"), "bold words");
  EXPECT_EQ(announced[0].at("content_type"), "text");
  EXPECT_EQ(announced[0].at("content_hash"), base::sha256_hex("bold words"));
  EXPECT_EQ(announced[0].at("formats"), (Json{{"text/html", "<b>bold</b> words"}}));
  const auto kept = clipboard.kept();
  ASSERT_TRUE(kept && kept->text);
  EXPECT_EQ(*kept->text, "bold words");
  ASSERT_EQ(kept->formats.size(), 1u);
  EXPECT_EQ(*kept->formats[0].bytes, "<b>bold</b> words");
}

// HTML with no text beside it announces nothing. HTML longer than kHtmlLimit leaves the text
// announced without formats and leaves one note saying the HTML was not kept.
TEST_F(RichPollTest, HtmlAloneOrTooLargeIsNotKept) {
  clipboard.offer(std::nullopt);
  clipboard.offer_format("text/html", "<p>no text beside me</p>");
  EXPECT_TRUE(poll().empty());

  clipboard.offer("big");
  clipboard.offer_format("text/html", std::string(kHtmlLimit + 1, 'x'));
  const auto announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_FALSE(announced[0].contains("formats"));
  const auto notes = poller.take_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("HTML not kept"), std::string::npos) << notes[0];
}

// A file copy announces content type files, with the URIs joined by LF as content and hash and
// their decoded names as the preview; both owner targets are kept in offer order, and the kept
// text is the local paths.
TEST_F(RichPollTest, ACopyOfFilesIsAFilesEntryOfItsList) {
  const std::string copied = "copy\nfile:///home/me/a%20b.txt\nfile:///home/me/c";
  const std::string listed = "file:///home/me/a%20b.txt\r\nfile:///home/me/c\r\n";
  clipboard.offer("/home/me/a b.txt\n/home/me/c");
  clipboard.offer_format("x-special/gnome-copied-files", copied);
  clipboard.offer_format("text/uri-list", listed);
  const auto announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  const std::string list = "file:///home/me/a%20b.txt\nfile:///home/me/c";
  EXPECT_EQ(announced[0].at("content_type"), "files");
  EXPECT_EQ(announced[0].at("content"), list);
  EXPECT_EQ(announced[0].at("content_hash"), base::sha256_hex(list));
  EXPECT_EQ(announced[0].at("preview"), "a b.txt\nc");
  EXPECT_EQ(announced[0].at("formats"), (Json{{"x-special/gnome-copied-files", copied}, {"text/uri-list", listed}}));
  // Should the file manager quit, its list is offered again, with the
  // paths as the text.
  const auto kept = clipboard.kept();
  ASSERT_TRUE(kept && kept->text);
  EXPECT_EQ(*kept->text, "/home/me/a b.txt\n/home/me/c");
  ASSERT_EQ(kept->formats.size(), 2u);
  EXPECT_EQ(*kept->formats[0].bytes, copied);
  EXPECT_EQ(*kept->formats[1].bytes, listed);

  // The same list copied again (another file manager, only one target) is
  // the same entry: the same fingerprint, not announced twice in a row.
  clipboard.offer(std::nullopt);
  // Only the uri-list target, with LF endings, yields the same LF-joined list and so the same
  // hash, so nothing is announced.
  clipboard.offer_format("text/uri-list", "file:///home/me/a%20b.txt\nfile:///home/me/c\n");
  EXPECT_TRUE(poll().empty());
}

// A uri-list holding no file URIs does not make a files entry, so the offer stays plain text with
// no formats.
TEST_F(RichPollTest, AUriListOfLinksStaysText) {
  clipboard.offer("https://example.org/page");
  clipboard.offer_format("text/uri-list", "https://example.org/page\r\n");
  const auto announced = poll();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].at("content_type"), "text");
  EXPECT_FALSE(announced[0].contains("formats"));
}

// Both targets are rebuilt from an LF-joined list in the byte forms checked above, and text
// without URIs yields none.
TEST(FileListFormats, AreMadeFromTheListWhenTheOwnersBytesWereNotKept) {
  const auto formats = file_list_formats("file:///a\nfile:///b");
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[0].target, "x-special/gnome-copied-files");
  EXPECT_EQ(*formats[0].bytes, "copy\nfile:///a\nfile:///b");
  EXPECT_EQ(formats[1].target, "text/uri-list");
  EXPECT_EQ(*formats[1].bytes, "file:///a\r\nfile:///b\r\n");
  EXPECT_TRUE(file_list_formats("no uris here").empty());
}

}  // namespace
}  // namespace orvane::clipboard
