// The pure decision of a poll, case by case: what is announced, what the
// clipboard keeps for when its owner quits, what is remembered.
#include "clipboard/poll_decision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::clipboard {
namespace {

struct DecisionCase {
  const char* name;
  PollMemory memory;
  ReadFacts facts;
  PollOutcome outcome;
  bool announce_text;
  bool announce_image;
  KeepChoice keep;
  Fingerprints remembered_after;
  std::optional<uint64_t> last_read_serial_after;
  size_t notes = 0;
};
void PrintTo(const DecisionCase& c, std::ostream* out) { *out << c.name; }

PollMemory remembering(std::optional<std::string> text, std::optional<std::string> image = std::nullopt) {
  PollMemory memory;
  memory.remembered = {std::move(text), std::move(image)};
  return memory;
}

PollMemory keeping(std::string hash, bool is_text) {
  PollMemory memory =
      remembering(is_text ? std::optional(hash) : std::nullopt, is_text ? std::nullopt : std::optional(hash));
  memory.kept_hash = std::move(hash);
  memory.kept_is_text = is_text;
  return memory;
}

ReadFacts read_at(uint64_t serial, std::optional<std::string> text, std::optional<std::string> image = std::nullopt) {
  ReadFacts facts;
  facts.serial = serial;
  facts.text_hash = std::move(text);
  facts.image_hash = std::move(image);
  return facts;
}

template <class Change>
ReadFacts with(ReadFacts facts, Change change) {
  change(facts);
  return facts;
}

class PollDecisions : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(PollDecisions, AreAsTheTableSays) {
  const DecisionCase& c = GetParam();
  const PollDecision decision = decide_poll(c.memory, c.facts);
  EXPECT_EQ(decision.outcome, c.outcome);
  EXPECT_EQ(decision.announce_text, c.announce_text);
  EXPECT_EQ(decision.announce_image, c.announce_image);
  EXPECT_EQ(decision.keep, c.keep);
  EXPECT_EQ(decision.next.remembered, c.remembered_after);
  EXPECT_EQ(decision.next.last_read_serial, c.last_read_serial_after);
  EXPECT_EQ(decision.notes.size(), c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PollDecisions,
    ::testing::Values(DecisionCase{"NewTextIsAnnouncedAndKept",
                                   {},
                                   read_at(2, "A"),
                                   PollOutcome::Read,
                                   true,
                                   false,
                                   KeepChoice::Text,
                                   {"A", {}},
                                   2},
                      DecisionCase{"RememberedTextIsKeptNotAnnounced",
                                   remembering("A"),
                                   read_at(3, "A"),
                                   PollOutcome::Read,
                                   false,
                                   false,
                                   KeepChoice::Text,
                                   {"A", {}},
                                   3},
                      DecisionCase{"TheTextKeptAlreadyIsKeptAgain",
                                   keeping("A", true),
                                   read_at(3, "A"),
                                   PollOutcome::Read,
                                   false,
                                   false,
                                   KeepChoice::Kept,
                                   {"A", {}},
                                   3},
                      DecisionCase{"TextAndImageAreOneCopyKeptAsText",
                                   {},
                                   read_at(2, "T", "I"),
                                   PollOutcome::Read,
                                   true,
                                   true,
                                   KeepChoice::Text,
                                   {"T", "I"},
                                   2},
                      DecisionCase{"ANewImageIsKept",
                                   {},
                                   read_at(2, {}, "I"),
                                   PollOutcome::Read,
                                   false,
                                   true,
                                   KeepChoice::Image,
                                   {{}, "I"},
                                   2},
                      DecisionCase{"TheImageKeptAlreadyIsKeptAgain",
                                   keeping("I", false),
                                   read_at(3, {}, "I"),
                                   PollOutcome::Read,
                                   false,
                                   false,
                                   KeepChoice::Kept,
                                   {{}, "I"},
                                   3},
                      DecisionCase{"AnEmptyReadLeavesTheMemory",
                                   remembering("A"),
                                   read_at(3, {}),
                                   PollOutcome::Read,
                                   false,
                                   false,
                                   KeepChoice::Leave,
                                   {"A", {}},
                                   3},
                      DecisionCase{"SecretIsRememberedNeitherAnnouncedNorKept",
                                   {},
                                   with(read_at(2, "pw"), [](ReadFacts& f) { f.marked_secret = true; }),
                                   PollOutcome::SkippedSecret,
                                   false,
                                   false,
                                   KeepChoice::Nothing,
                                   {"pw", {}},
                                   2},
                      DecisionCase{"CopiedDuringThePauseIsNeitherAnnouncedNorRemembered",
                                   remembering("A"),
                                   with(read_at(3, "B"), [](ReadFacts& f) { f.copied_during_pause = true; }),
                                   PollOutcome::SkippedPaused,
                                   false,
                                   false,
                                   KeepChoice::Nothing,
                                   {},
                                   3},
                      DecisionCase{"TextWithNulIsRefusedWithANote",
                                   {},
                                   with(read_at(2, "nul"), [](ReadFacts& f) { f.text_has_nul = true; }),
                                   PollOutcome::Read,
                                   false,
                                   false,
                                   KeepChoice::Nothing,
                                   {"nul", {}},
                                   2,
                                   1},
                      DecisionCase{
                          "ARefusedImageIsNotedAndNothingKept",
                          {},
                          with(read_at(2, "T"), [](ReadFacts& f) { f.refusals = {"clipboard image is too large"}; }),
                          PollOutcome::Read,
                          true,
                          false,
                          KeepChoice::Nothing,
                          {"T", {}},
                          2,
                          1},
                      DecisionCase{"AnUnsettledReadIsMadeAgain",
                                   {},
                                   with(read_at(2, {}), [](ReadFacts& f) { f.settled = false; }),
                                   PollOutcome::Read,
                                   false,
                                   false,
                                   KeepChoice::Leave,
                                   {},
                                   std::nullopt},
                      DecisionCase{"AnOwnerChangeMidReadDiscardsIt",
                                   remembering("A"),
                                   with(read_at(3, "B"), [](ReadFacts& f) { f.serial_moved = true; }),
                                   PollOutcome::Discarded,
                                   false,
                                   false,
                                   KeepChoice::Leave,
                                   {"A", {}},
                                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct GateCase {
  const char* name;
  PollMemory memory;
  GateInput input;
  PollGate gate;
  bool copied_during_pause;
  std::optional<uint64_t> serial_while_paused_after;
};
void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }

PollMemory read_at_serial(uint64_t serial, std::optional<uint64_t> paused_at = std::nullopt) {
  PollMemory memory;
  memory.last_read_serial = serial;
  memory.serial_while_paused = paused_at;
  return memory;
}

class PollGates : public ::testing::TestWithParam<GateCase> {};

TEST_P(PollGates, AreAsTheTableSays) {
  const GateCase& c = GetParam();
  const GateDecision decision = decide_gate(c.memory, c.input);
  EXPECT_EQ(decision.gate, c.gate);
  EXPECT_EQ(decision.copied_during_pause, c.copied_during_pause);
  EXPECT_EQ(decision.next.serial_while_paused, c.serial_while_paused_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PollGates,
    ::testing::Values(
        GateCase{"ANewSerialIsRead", read_at_serial(1), {false, false, 2}, PollGate::Read, false, {}},
        GateCase{"TheSameSerialIsNotReadAgain", read_at_serial(2), {false, false, 2}, PollGate::Unchanged, false, {}},
        GateCase{"OurOwnWriteComesFirst", read_at_serial(1), {true, true, 2}, PollGate::SelfWrite, false, {}},
        GateCase{"PausedNotesTheSerial", read_at_serial(1), {false, true, 2}, PollGate::Paused, false, 2},
        GateCase{"AfterThePauseItsCopyIsMarked", read_at_serial(1, 2), {false, false, 2}, PollGate::Read, true, {}},
        GateCase{"ACopyAfterTheResumeIsNot", read_at_serial(1, 2), {false, false, 3}, PollGate::Read, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::clipboard
