#include "services/system/program_end.h"

#include <array>
#include <cassert>

namespace z27 {
namespace {

struct CatalogueEntry {
  uint16_t key;
  std::string_view text;
};

constexpr uint16_t ErrorKey(int number) { return static_cast<uint16_t>(kErrorTextKey + number); }

// Every text that the end writes, under its key.
constexpr std::array kCatalogue = {
    CatalogueEntry{ErrorKey(errors::kIllegalFunctionCall), "Illegal function call"},
    CatalogueEntry{ErrorKey(errors::kOutOfMemory), "Out of memory"},
    CatalogueEntry{ErrorKey(errors::kTypeMismatch), "Type mismatch"},
    CatalogueEntry{ErrorKey(errors::kDeviceTimeout), "Device timeout"},
    CatalogueEntry{ErrorKey(errors::kDeviceFault), "Device fault"},
    CatalogueEntry{ErrorKey(errors::kOutOfPaper), "Out of paper"},
    CatalogueEntry{ErrorKey(errors::kFileNotFound), "File not found"},
    CatalogueEntry{ErrorKey(errors::kDeviceIoError), "Device I/O error"},
    CatalogueEntry{ErrorKey(errors::kFileAlreadyExists), "File already exists"},
    CatalogueEntry{ErrorKey(errors::kInputPastEndOfFile), "Input past end of file"},
    CatalogueEntry{ErrorKey(errors::kBadFileName), "Bad file name"},
    CatalogueEntry{ErrorKey(errors::kDeviceUnavailable), "Device unavailable"},
    CatalogueEntry{ErrorKey(errors::kPermissionDenied), "Permission denied"},
    CatalogueEntry{ErrorKey(errors::kDiskNotReady), "Disk not ready"},
    CatalogueEntry{ErrorKey(errors::kDiskMediaError), "Disk-media error"},
    CatalogueEntry{ErrorKey(errors::kRenameAcrossDisks), "Rename across disks"},
    CatalogueEntry{ErrorKey(errors::kPathNotFound), "Path not found"},
    CatalogueEntry{kUnprintableErrorKey, "Unprintable error"},
    CatalogueEntry{kInPhraseKey, " in "},
    CatalogueEntry{kModulePhraseKey, "module "},
    CatalogueEntry{kAtAddressPhraseKey, " at address "},
    CatalogueEntry{kBreakKey, "*Break*"},
    CatalogueEntry{kKeyPromptKey, "Hit any key to return to system"},
    CatalogueEntry{kVersionKey, "Requires DOS 2.10 or later"},
};

constexpr std::string_view kLineEnd = "\r\n";

void AppendHex4(std::string& text, uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string_view CatalogueText(uint16_t key) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.key == key) return entry.text;
  }
  return {};
}

std::string_view MessageText(int number) {
  std::string_view text;
  if (number >= 1 && number <= 255) text = CatalogueText(ErrorKey(number));
  return text.empty() ? CatalogueText(kUnprintableErrorKey) : text;
}

std::string ReportLine(int number, FailurePlace place) {
  std::string line(MessageText(number));
  line += CatalogueText(kInPhraseKey);
  line += CatalogueText(kModulePhraseKey);
  line += kModuleName;
  line += CatalogueText(kAtAddressPhraseKey);
  AppendHex4(line, place.segment);
  line += ':';
  AppendHex4(line, place.offset);
  return line;
}

ProgramEnd::ProgramEnd(const ProgramEndSetup& setup) : setup_(setup) {
  assert(setup_.startUp.outputIsConsole != setup_.console.OutputRedirected());
}

int ProgramEnd::EndProgram() { return RunEndSequence(EndState::AfterGame); }

int ProgramEnd::EndAfterMessage() { return RunEndSequence(EndState::AfterMessage); }

int ProgramEnd::ReportRunTimeError(const RunTimeFailure& failure) {
  // The line end comes even at the start of a line, so that an empty line then stands
  // above the report.
  std::string text(kLineEnd);
  text += ReportLine(failure.number, failure.place);
  text += kLineEnd;
  Write(text);
  return RunEndSequence(EndState::AfterFailure);
}

int ProgramEnd::StopOnBreak() {
  if (setup_.keys != nullptr) setup_.keys->DiscardTypeAhead();
  // The answer input has left the cursor after the text typed so far.
  Write(CatalogueText(kBreakKey));
  return RunEndSequence(EndState::AfterFailure);
}

int ProgramEnd::RunEndSequence(EndState state) {
  // The program holds no file open at any of its ends: nothing to close.
  if (AsksForKey(state)) AskForKey();
  setup_.console.RestoreConsole();
  if (setup_.terminal != nullptr) setup_.terminal->LeaveRawMode();
  return 0;
}

bool ProgramEnd::AsksForKey(EndState state) const {
  const StartUpRecord& startUp = setup_.startUp;
  switch (state) {
    case EndState::AfterGame:
      return false;
    case EndState::AfterFailure:
      return (startUp.inputIsConsole && startUp.outputIsConsole) || InWindowOfItsOwn();
    case EndState::AfterMessage:
      return InWindowOfItsOwn();
  }
  return false;
}

bool ProgramEnd::InWindowOfItsOwn() const {
  // Only a message that the window shows is waited for, and only there may the key
  // prompt go.
  const bool shown = setup_.startUp.outputIsConsole || setup_.sinkIsConsole;
  // The count is asked at the end: what matters is whether the window goes away now.
  return setup_.startUp.inputIsConsole && shown && setup_.terminal != nullptr &&
         setup_.terminal->ConsoleProcessCount() == 1;
}

void ProgramEnd::AskForKey() {
  std::string prompt(kLineEnd);
  prompt += CatalogueText(kKeyPromptKey);
  Write(prompt);
  setup_.console.Present();
  if (setup_.keys != nullptr) {
    // A short pause, so that a key still held from before is not taken: keys typed while
    // the prompt was written and during the pause do not count; any key after them ends
    // the wait, the break keys included.
    setup_.keys->Pause(kPause);
    setup_.keys->DiscardTypeAhead();
    setup_.keys->ReadKey();
  }
  Write(kLineEnd);
}

void ProgramEnd::Write(std::string_view text) { setup_.console.WriteMessage(text); }

}  // namespace z27
