// The search's rules on their own: folding, edit distance, groups, marks.
#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "search/excerpt.h"
#include "search/folding.h"
#include "search/link.h"
#include "search/matching.h"
#include "search/query.h"
#include "search/substring.h"

namespace orvane::search {
namespace {

TEST(FoldingTest, FoldsFullyAndKnowsWhereEachByteCameFrom) {
  EXPECT_EQ(fold_case("MÜNCHEN"), "münchen");
  EXPECT_EQ(fold_case("München"), "münchen");
  EXPECT_EQ(fold_case("Straße"), "strasse");  // full folding: one letter becomes two
  EXPECT_EQ(fold_case("ΣΊΣΥΦΟΣ"), "σίσυφοσ");
  EXPECT_EQ(fold_case("100% a_b"), "100% a_b");
  EXPECT_EQ(fold_case(std::string("a\xff"
                                  "B",
                                  3)),
            std::string("a\xff"
                        "b",
                        3));  // ill-formed bytes pass through
  const FoldedText folded = fold_with_origins("aßc");
  EXPECT_EQ(folded.text, "assc");
  EXPECT_EQ(folded.origin, (std::vector<size_t>{0, 1, 1, 3, 4}));  // "ß" is bytes 1-2; "ss" came from 1
}

TEST(FoldingTest, LowersEveryAsciiByteAtEveryOffsetAndAroundOtherCharacters) {
  std::string ascii;
  for (int c = 1; c < 128; ++c) ascii.push_back(static_cast<char>(c));
  std::string lowered = ascii;
  for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  for (size_t offset = 0; offset < 9; ++offset) {
    const std::string pad(offset, 'Q');
    const std::string text = pad + ascii + "ÄÖ" + ascii;
    EXPECT_EQ(fold_case(text), std::string(offset, 'q') + lowered + "äö" + lowered) << offset;
    // Each byte comes from itself, but the second bytes of "ä" and "ö".
    const FoldedText folded = fold_with_origins(text);
    std::vector<size_t> origin(text.size() + 1);
    std::iota(origin.begin(), origin.end(), size_t{0});
    const size_t umlauts = offset + ascii.size();
    origin[umlauts + 1] = umlauts;
    origin[umlauts + 3] = umlauts + 2;
    EXPECT_EQ(folded.text, fold_case(text));
    EXPECT_EQ(folded.origin, origin) << offset;
  }
  EXPECT_EQ(fold_case("日本語 ΣΑΣ \u212A ﬁ"), "日本語 σασ k fi");  // no case; Greek; Kelvin sign; ligature
}

TEST(FoldingTest, CharactersOfScriptsWithoutCaseComeThroughUnchanged) {
  // The folding copies these blocks without asking ICU: check every
  // character in them against ICU's own folding.
  const std::pair<char32_t, char32_t> blocks[] = {
      {0x3000, 0xA4CF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0x1F300, 0x1FAFF}, {0x20000, 0x3FFFF}};
  for (const auto& [first, last] : blocks) {
    for (char32_t c = first; c <= last; ++c) {
      UChar unit[2];
      int32_t length = 0;
      U16_APPEND_UNSAFE(unit, length, static_cast<UChar32>(c));
      UChar folded[8];
      UErrorCode status = U_ZERO_ERROR;
      const int32_t folded_length = u_strFoldCase(folded, 8, unit, length, U_FOLD_CASE_DEFAULT, &status);
      ASSERT_TRUE(U_SUCCESS(status));
      ASSERT_TRUE(folded_length == length && std::equal(unit, unit + length, folded))
          << std::hex << static_cast<uint32_t>(c);
    }
  }
}

TEST(NeedlePairTest, FindsTheFirstPlaceEitherOccursWhereItsEdgeAsksAndSaysWhich) {
  std::mt19937 rng(5);
  const std::vector<std::string> needles = {"ab", "ba", "abc", "Zq", "aaa", "a%", "b", "b1"};
  const Edge edges[] = {Edge::Anywhere, Edge::NoLetterBefore, Edge::NoLetterAfter};
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // The first place at or after `from` where `needle` occurs as `edge` asks.
  const auto plain_find = [&](const std::string& text, const Needle& needle, Edge edge, size_t from) {
    for (size_t at = from; at <= text.size(); ++at) {
      if (!needle.occurs_at(text, at)) continue;
      if (edge == Edge::NoLetterBefore && at > 0 && letter(text[at - 1])) continue;
      if (edge == Edge::NoLetterAfter && at + needle.size() < text.size() && letter(text[at + needle.size()])) continue;
      return at;
    }
    return std::string::npos;
  };
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const size_t size = rng() % 90;
    for (size_t i = 0; i < size; ++i) text.push_back("abAB%zq 1"[rng() % 9]);
    const Needle first(needles[rng() % needles.size()]), second(needles[rng() % needles.size()]);
    const Edge first_edge = edges[rng() % 3], second_edge = edges[rng() % 3];
    const size_t from = rng() % (size + 2);
    const size_t at_first = plain_find(text, first, first_edge, from);
    const size_t at_second = plain_find(text, second, second_edge, from);
    unsigned which = 0;
    const size_t at = NeedlePair(first, first_edge, second, second_edge).find(text, from, &which);
    ASSERT_EQ(at, std::min(at_first, at_second)) << text << " from " << from;
    if (at != std::string_view::npos) {
      EXPECT_EQ(which, (at == at_first ? 1u : 0u) | (at == at_second ? 2u : 0u)) << text;
    }
  }
}

TEST(QueryTest, SplitsAtBlanksFoldsAndAllowsTyposFromFiveLetters) {
  const Query query = parse_query("  Staging\tMÜNCHEN  100% ab_c ");
  ASSERT_EQ(query.words.size(), 4u);
  EXPECT_EQ(query.words[0].folded, "staging");
  EXPECT_TRUE(query.words[0].typo_allowed);
  EXPECT_EQ(query.words[1].folded, "münchen");
  EXPECT_TRUE(query.words[1].typo_allowed);
  EXPECT_EQ(query.words[2].folded, "100%");
  EXPECT_FALSE(query.words[2].typo_allowed);
  EXPECT_EQ(query.words[3].folded, "ab_c");
  EXPECT_FALSE(query.words[3].typo_allowed);
  EXPECT_EQ(query.raw, "  Staging\tMÜNCHEN  100% ab_c ");
  EXPECT_TRUE(parse_query(" \t ").empty());
}

TEST(EditDistanceTest, OneInsertDeleteSubstitutionOrNeighbourSwap) {
  const struct {
    std::u32string a, b;
    bool near;
  } cases[] = {
      {U"kaleidoscope", U"kaleidoscpoe", true},  // swap
      {U"configuration", U"configuartion", true},
      {U"pipeline", U"pipelne", true},    // delete
      {U"pipeline", U"pipelinee", true},  // insert
      {U"pipeline", U"pipeljne", true},   // substitution
      {U"pipeline", U"pipeline", true},   // equal
      {U"pipeline", U"ipeline", true},    // first letter gone
      {U"pipeline", U"pipelin", true},    // last letter gone
      {U"pipeline", U"ppielien", false},  // two swaps
      {U"pipeline", U"pipe", false},
      {U"münchen", U"munchen", true},  // one letter substituted, counted in characters
      {U"staging", U"stgaign", false},
      {U"abcde", U"badce", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(within_one_edit(c.a, c.b), c.near) << std::string(c.a.begin(), c.a.end());
    EXPECT_EQ(within_one_edit(c.b, c.a), c.near);
  }
}

// The typo pass compares ASCII words byte by byte: it must say what the
// rule on code points says, for every kind of edit, at every place, with
// the token's letters in either case.
TEST(EditDistanceTest, AsciiComparisonAgreesWithTheRule) {
  std::mt19937 rng(11);
  const auto lowered = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return std::u32string(text.begin(), text.end());
  };
  for (int round = 0; round < 20000; ++round) {
    std::string word;
    const size_t size = 1 + rng() % 8;
    for (size_t i = 0; i < size; ++i) word.push_back("abc1%"[rng() % 5]);
    std::string token = word;
    // Up to two random edits, so that near and far pairs both come up.
    for (unsigned edits = rng() % 3; edits > 0; --edits) {
      const size_t at = rng() % (token.size() + 1);
      switch (rng() % 4) {
        case 0: token.insert(at, 1, "abcAB"[rng() % 5]); break;
        case 1:
          if (at < token.size()) token.erase(at, 1);
          break;
        case 2:
          if (at < token.size()) token[at] = "abcAB"[rng() % 5];
          break;
        case 3:
          if (at + 1 < token.size()) std::swap(token[at], token[at + 1]);
          break;
      }
    }
    for (char& c : token) c = rng() % 3 == 0 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    ASSERT_EQ(ascii_within_one_edit(word, token), within_one_edit(lowered(word), lowered(token)))
        << word << " / " << token;
  }
}

TEST(MatchGroupTest, GroupsFromWholeQueryToTypos) {
  const std::string long_text = std::string(2000, 'x') + " the kaleidoscope turns " + std::string(2000, 'y');
  const struct {
    std::string text, query;
    MatchGroup group;
  } cases[] = {
      {"pipeline for staging", "for staging", MatchGroup::WholeQuery},
      {"pipeline for staging", "FOR STAGING", MatchGroup::WholeQuery},
      {"pipeline for staging", "staging pipeline", MatchGroup::AllWords},
      {"pipeline for staging", "staging  deploy", MatchGroup::NoMatch},
      {"Wir fahren nach München", "MÜNCHEN", MatchGroup::AllWords},
      {"Wir fahren nach München", "münchen", MatchGroup::WholeQuery},
      {"Die Straße", "STRASSE", MatchGroup::AllWords},
      {"Die strasse", "Straße", MatchGroup::AllWords},
      {long_text, "kaleidoscope", MatchGroup::WholeQuery},
      {long_text, "kaleidoscpoe", MatchGroup::WithTypos},
      {long_text, "kaleidoscpoe turns", MatchGroup::WithTypos},
      {long_text, "kaleidoscpoe spins", MatchGroup::NoMatch},
      {"the configuration file", "configuartion", MatchGroup::WithTypos},
      {"the configuration file", "configuartion fiel", MatchGroup::NoMatch},  // "fiel": four letters, no typos
      {"at 100% today", "100%", MatchGroup::WholeQuery},
      {"at 1000 today", "100%", MatchGroup::NoMatch},
      {"abc", "a_c", MatchGroup::NoMatch},
      {"a_c", "a_c", MatchGroup::WholeQuery},
      {"Über", "ü", MatchGroup::AllWords},
      {"xyz", "ü", MatchGroup::NoMatch},
      {"two  blanks", "  ", MatchGroup::WholeQuery},  // blanks alone match as typed
      {"one blank", "  ", MatchGroup::NoMatch},
      {"München Zentrum", "zentrum münchn", MatchGroup::WithTypos},  // a typo in non-ASCII text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(match_group(c.text, parse_query(c.query)), c.group)
        << '"' << c.query << "\" in \"" << c.text.substr(0, 40);
  }
}

std::vector<std::string> marked(const std::string& text, const std::string& query) {
  std::vector<std::string> out;
  for (const ByteRange& r : match_ranges(text, parse_query(query)))
    out.push_back(text.substr(r.begin, r.end - r.begin));
  return out;
}

TEST(MatchRangesTest, MarksTheWholeQueryElseEachWordElseTheWordsOneEditAway) {
  EXPECT_EQ(marked("pipeline for staging, for staging", "For Staging"),
            (std::vector<std::string>{"for staging", "for staging"}));
  EXPECT_EQ(marked("pipeline for staging", "staging pipeline"), (std::vector<std::string>{"pipeline", "staging"}));
  EXPECT_EQ(marked("nach München!", "MÜNCHEN"), (std::vector<std::string>{"München"}));
  EXPECT_EQ(marked("die Straße", "strasse"), (std::vector<std::string>{"Straße"}));
  EXPECT_EQ(marked("ein ß", "s"), (std::vector<std::string>{"ß"}));  // half of a folded letter marks all of it
  EXPECT_EQ(marked("a kaleidoscope here", "kaleidoscpoe"), (std::vector<std::string>{"kaleidoscope"}));
  EXPECT_EQ(marked("nothing", "else"), (std::vector<std::string>{}));
}

TEST(ExcerptTest, ALongTextShowsThePartAroundItsFirstMatchInUtf16Units) {
  const std::string text = std::string(3000, 'a') + " lorem ipsum dolor sit amet the kaleidoscope 😀 kaleidoscope\nend";
  const auto excerpt = make_excerpt(text, match_ranges(text, parse_query("kaleidoscope")));
  EXPECT_TRUE(excerpt.text.starts_with("\u2026"));
  EXPECT_EQ(excerpt.text, "\u2026dolor sit amet the kaleidoscope 😀 kaleidoscope end");  // from a word start
  ASSERT_EQ(excerpt.marks.size(), 2u);
  // "…" is one unit, the emoji two.
  EXPECT_EQ(excerpt.marks[0], (Utf16Range{20, 32}));
  EXPECT_EQ(excerpt.marks[1], (Utf16Range{36, 48}));

  const auto short_one = make_excerpt("Über München", match_ranges("Über München", parse_query("münchen")));
  EXPECT_EQ(short_one.text, "Über München");
  EXPECT_EQ(short_one.marks, (std::vector<Utf16Range>{{5, 12}}));

  const std::string tail_cut = "find me " + std::string(1000, 'z');
  const auto cut = make_excerpt(tail_cut, match_ranges(tail_cut, parse_query("find")));
  EXPECT_TRUE(cut.text.starts_with("find me"));
  EXPECT_TRUE(cut.text.ends_with("\u2026"));
}

TEST(ExcerptTest, MarksLookedForWithinReachMakeTheSameExcerpt) {
  std::string many;
  for (int i = 0; i < 300; ++i) many += i % 7 == 0 ? "staging pipeline " : "pipeline for staging, config ";
  const std::string late = std::string(5000, 'x') + " the configuration " + many;
  const struct {
    std::string text, query;
    bool fewer;  // marks beyond reach are left out
  } cases[] = {
      {many, "staging pipeline", true},                            // the whole query, many times
      {many, "pipeline staging", true},                            // the words, many times
      {late, "configuartion staging", true},                       // a typo first, then words
      {"München " + many + " MÜNCHEN", "münchen staging", false},  // folded: all looked for
      {"nothing here", "staging", false},
  };
  for (const auto& c : cases) {
    const Query query = parse_query(c.query);
    const std::vector<ByteRange> all = match_ranges(c.text, query);
    const std::vector<ByteRange> near = match_ranges(c.text, query, kExcerptReachBytes);
    EXPECT_EQ(near.size() < all.size(), c.fewer) << c.query;
    const Excerpt expected = make_excerpt(c.text, all), got = make_excerpt(c.text, near);
    EXPECT_EQ(got.text, expected.text) << c.query;
    EXPECT_EQ(got.marks, expected.marks) << c.query;
    EXPECT_EQ(got.marks.empty(), c.query == "staging" && c.text == "nothing here") << c.query;
  }
}

// The rules written the plain way: fold the whole text, split it into words,
// compare every word. The fast paths (ASCII text unfolded, one walk for both
// halves of a word, places kept until the word is known to be missing) must
// give the same group for every text and query.
MatchGroup plain_match_group(const std::string& text, const Query& query) {
  if (contains_text(text, query.raw)) return MatchGroup::WholeQuery;
  if (query.empty()) return MatchGroup::NoMatch;
  const std::string folded = fold_case(text);
  std::vector<std::u32string> tokens;
  std::u32string token;
  for (char32_t c : to_code_points(folded)) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
    if (word) {
      token.push_back(c);
    } else if (!token.empty()) {
      tokens.push_back(token);
      token.clear();
    }
  }
  if (!token.empty()) tokens.push_back(token);
  bool typo = false;
  for (const QueryWord& word : query.words) {
    if (folded.find(word.folded) != std::string::npos) continue;
    if (!word.typo_allowed) return MatchGroup::NoMatch;
    bool near = false;
    for (const auto& t : tokens) near = near || within_one_edit(word.code_points, t);
    if (!near) return MatchGroup::NoMatch;
    typo = true;
  }
  return typo ? MatchGroup::WithTypos : MatchGroup::AllWords;
}

// One edit to a word, away from its first and last byte: insert, delete,
// substitute or swap.
std::string mistyped(std::mt19937& rng, std::string word) {
  if (word.size() < 3) return word;
  const size_t at = 1 + rng() % (word.size() - 2);
  switch (rng() % 4) {
    case 0: word.insert(at, 1, 'q'); break;
    case 1: word.erase(at, 1); break;
    case 2: word[at] = 'j'; break;
    default: std::swap(word[at], word[at + 1]); break;
  }
  return word;
}

TEST(MatchGroupTest, FastPathsAgreeWithThePlainRulesOnRandomTexts) {
  const std::vector<std::string> vocabulary = {"pipeline",
                                               "Staging",
                                               "STAGING",
                                               "München",
                                               "MÜNCHEN",
                                               "Straße",
                                               "strasse",
                                               "kaleidoscope",
                                               "configuration",
                                               "naïve",
                                               "Ελλάδα",
                                               "Ελάδα",
                                               "日本語",
                                               "needle",
                                               "release",
                                               "ab",
                                               "zq",
                                               "100%",
                                               "a_b",
                                               "x",
                                               "leleleleleledle",
                                               "ﬁle"};
  std::mt19937 rng(23);
  const auto pick = [&] { return vocabulary[rng() % vocabulary.size()]; };
  const auto mistype = [&](std::string word) { return mistyped(rng, std::move(word)); };
  const auto query_word = [&](bool ascii_only) {
    for (;;) {
      std::string w = pick();
      if ((!ascii_only || is_ascii(w)) && w.find_first_of("%_") == std::string::npos) return w;
    }
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Long texts too, of words holding halves of the query words: more
    // places than the walk keeps before it looks at them.
    const bool long_text = round % 10 == 0;
    const size_t words = long_text ? 300 : 1 + rng() % 12;
    for (size_t i = 0; i < words; ++i) {
      if (long_text && rng() % 50 != 0) {
        text += rng() % 2 ? "release" : "leleleleleledle";
      } else {
        text += rng() % 5 == 0 ? mistype(query_word(true)) : pick();
      }
      text += " .,\n"[rng() % 4];
    }
    std::string typed;
    const size_t query_words = 1 + rng() % 2;
    for (size_t i = 0; i < query_words; ++i) {
      if (i) typed += ' ';
      typed += rng() % 3 == 0 ? mistype(query_word(true)) : query_word(false);
      if (rng() % 4 == 0) typed = fold_case(typed);
    }
    const Query query = parse_query(typed);
    ASSERT_EQ(match_group(text, query), plain_match_group(text, query)) << '"' << typed << "\" in \"" << text << '"';
  }
}

// Every word one edit away from `word` (code points): each insert, delete,
// substitution and neighbour swap at each position, with `other` as the
// character put in.
std::vector<std::u32string> one_edit_variants(const std::u32string& word, char32_t other) {
  std::vector<std::u32string> variants;
  for (size_t at = 0; at <= word.size(); ++at) {
    variants.push_back(word.substr(0, at) + other + word.substr(at));
    if (at == word.size()) break;
    variants.push_back(word.substr(0, at) + word.substr(at + 1));
    std::u32string substituted = word;
    substituted[at] = other;
    variants.push_back(substituted);
    if (at + 1 < word.size()) {
      std::u32string swapped = word;
      std::swap(swapped[at], swapped[at + 1]);
      variants.push_back(swapped);
    }
  }
  return variants;
}

std::string to_utf8(const std::u32string& code_points) {
  std::string out;
  for (char32_t c : code_points) {
    char bytes[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(bytes, static_cast<size_t>(length));
  }
  return out;
}

TEST(MatchGroupTest, EveryCutOfAWordFindsEveryWordOneEditAway) {
  const struct {
    const char* typed;
    size_t cuts;
  } words[] = {{"fives", 1}, {"needle", 2}, {"staging", 3}, {"pipeline", 3}, {"münchen", 3}, {"kaleidoscope", 3}};
  for (const auto& [typed, cuts] : words) {
    const Query query = parse_query(typed);
    ASSERT_EQ(query.words[0].cuts.size(), cuts) << typed;
    for (size_t cut = 0; cut < cuts; ++cut) {
      query.words[0].cut_choice = {.made = true, .chosen = cut};
      for (const char32_t put_in : {U'x', U'é'}) {
        for (const std::u32string& variant : one_edit_variants(query.words[0].code_points, put_in)) {
          const std::string text = "before " + to_utf8(variant) + ", after";
          EXPECT_EQ(match_group(text, query), plain_match_group(text, query))
              << '"' << typed << "\" in \"" << text << "\", cut " << cut;
          EXPECT_NE(match_group(text, query), MatchGroup::NoMatch) << text;
        }
      }
      // Two edits apart: found by none.
      const std::string two_apart = "before x" + std::string(typed).substr(2) + "y after";
      EXPECT_EQ(match_group(two_apart, query), MatchGroup::NoMatch) << two_apart;
    }
  }
}

TEST(MatchGroupTest, TheTypoPassWalksWithTheCutThatStopsLeastOften) {
  const struct {
    const char* typed;
    const char* sampled;  // the first texts searched
    std::string chosen_left;
  } cases[] = {
      // "le" ends many words here; "ne" begins none and "dle" ends none.
      {"needle", "a simple example: the table, a bottle", "ne"},
      // "ne" begins many: the middle cut stays.
      {"needle", "new net nest nerve", "nee"},
      // The word itself is looked for at each "config" of the text (its
      // left half anywhere) but "configu" is not in it.
      {"configuartion weekly", "config, config.json and the configs", "configu"},
  };
  for (const auto& c : cases) {
    const Query query = parse_query(c.typed);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(match_group(c.sampled, query), MatchGroup::NoMatch) << c.typed;
    const QueryWord& word = query.words[0];
    ASSERT_TRUE(word.cut_choice.made) << c.typed;
    EXPECT_EQ(word.cuts[word.cut_choice.chosen].left_part, c.chosen_left) << c.typed << " in " << c.sampled;
  }
  // The chosen cut finds what the others would.
  const Query needle = parse_query("needle");
  for (int i = 0; i < 20; ++i) (void)match_group("a simple example: the table, a bottle", needle);
  EXPECT_EQ(match_group("the simple nedle", needle), MatchGroup::WithTypos);
}

TEST(FoldingTest, KnowsTextsWhoseOtherCharactersFoldApartFromAscii) {
  const struct {
    const char* text;
    bool apart;
  } cases[] = {
      {"plain words", true},
      {"Wir fahren nach MÜNCHEN", true},
      {"Ελλάδα 日本語 naïve \u2126", true},  // the ohm sign folds to a Greek omega
      {"a\xff\xfe b", true},                 // ill-formed bytes stay as they are
      {"Die Straße", false},                 // two letters
      {"\u212Aelvin", false},                // the Kelvin sign folds to ASCII "k"
      {"\u017Ftaging", false},               // the long s, to "s"
      {"the \uFB01le", false},               // the ligature, to "fi"
      {"\u0130stanbul", false},              // an "i" and a dot above
      {"\u0390", false},                     // three characters
      {"\U00010400", true},                  // Deseret: one character, from the supplementary planes
  };
  for (const auto& c : cases) EXPECT_EQ(folds_apart_from_ascii(c.text), c.apart) << c.text;
}

// Other text, searched for ASCII words, is searched without folding where
// its characters fold apart from ASCII: the groups must be those of the
// plain rules, with characters that fold into ASCII or into several, and
// ASCII capitals inside words of other letters.
TEST(MatchGroupTest, TextsOfOtherScriptsSearchedUnfoldedAgreeWithThePlainRules) {
  const std::vector<std::string> vocabulary = {
      "München", "NEEDLÜ",  "needlé",   "Kaleidoscöpe", "\u212Aaleidoscope", "\u017Ftaging", "İstanbul",
      "Straße",  "strasse", "STAGING",  "pipeline",     "PİPELINE",          "\u0390",       "\uFB01le",
      "Ελλάδα",  "日本語",  "\xff\xfe", "needle",       "kaleidoscope",      "Ωmega",        "file"};
  const std::vector<std::string> queries = {"needle",  "kaleidoscope", "staging", "pipeline", "file",
                                            "strasse", "istanbul",     "omega",   "ab"};
  std::mt19937 rng(31);
  const auto mistype = [&](std::string word) { return mistyped(rng, std::move(word)); };
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (size_t i = 0, words = 1 + rng() % 10; i < words; ++i) {
      text += vocabulary[rng() % vocabulary.size()];
      text += " .,\n"[rng() % 4];
    }
    std::string typed;
    for (size_t i = 0, words = 1 + rng() % 2; i < words; ++i) {
      if (i) typed += ' ';
      const std::string word = queries[rng() % queries.size()];
      typed += rng() % 3 == 0 ? mistype(word) : word;
      if (rng() % 3 == 0) std::transform(typed.begin(), typed.end(), typed.begin(), ::toupper);
    }
    const Query query = parse_query(typed);
    ASSERT_EQ(match_group(text, query), plain_match_group(text, query)) << '"' << typed << "\" in \"" << text << '"';
  }
}

TEST(LinkTest, OneUrlAndNothingElse) {
  const struct {
    const char* text;
    bool link;
  } cases[] = {
      {"https://example.org/a?b=c", true},
      {"  http://x.y\n", true},
      {"www.example.org", true},
      {"mailto:me@example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"see https://example.org", false},
      {"https://a.org https://b.org", false},
      {"https://", false},
      {"example.org", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_single_link(c.text), c.link) << c.text;
}

}  // namespace
}  // namespace orvane::search
