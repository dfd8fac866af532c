/*
 * Checks how the interpreter is chosen, how its command line and environment are built, and that
 * it really starts. The first tests call the text functions with made-up environments and start
 * nothing. The launch tests change the ComSpec of the test process itself, since RunInterpreter
 * reads the live environment, and use a batch file that leaves RAN.TXT behind as proof that it
 * ran.
 */
#include "platform/windows/windows_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/windows_file_system.h"
#include "tests/windows/fresh_directory_fixture.h"

namespace z27::windows {

// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the namespace of
// InterpreterName and not in the unnamed one below.
void PrintTo(const InterpreterName& name, std::ostream* out) {
  *out << "{\"" << name.program << "\", " << (name.bare ? "bare" : "not bare") << "}";
}

namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::string>;

// Of two entries that differ in case the first wins. COMSPECX is no match because the "=" belongs
// to the compared text: "COMSPECX" is not "COMSPEC=".
TEST(WindowsProcessTest, TheInterpreterIsComSpecWhateverTheCaseOfItsName) {
  const std::pair<Environment, std::string> cases[] = {
      {{"ComSpec=C:\\Windows\\system32\\cmd.exe"}, "C:\\Windows\\system32\\cmd.exe"},
      {{"COMSPEC=D:\\4DOS\\4NT.EXE"}, "D:\\4DOS\\4NT.EXE"},
      {{"comspec=x.exe", "COMSPEC=y.exe"}, "x.exe"},
      {{"COMSPECX=no.exe", "SystemRoot=E:\\WIN"}, "E:\\WIN\\System32\\cmd.exe"},
      {{"systemroot=F:\\W"}, "F:\\W\\System32\\cmd.exe"},
      {{"=C:=C:\\GAME", "PATH=C:\\"}, "C:\\Windows\\System32\\cmd.exe"},
      {{}, "C:\\Windows\\System32\\cmd.exe"},
  };
  for (const auto& [environment, interpreter] : cases) {
    EXPECT_EQ(InterpreterOf(environment), interpreter);
  }
}

// A backslash, slash or colon makes a name not bare, so "C:cmd.exe" is not searched for, while the
// blank in "4NT CMD.EXE" changes nothing. A lone quote is taken off at the front, which leaves
// nothing to take off at the end.
TEST(WindowsProcessTest, TheInterpreterValueLosesItsQuotesAndABareNameIsToldApart) {
  const std::pair<std::string_view, InterpreterName> cases[] = {
      {"\"C:\\Windows\\System32\\cmd.exe\"", {"C:\\Windows\\System32\\cmd.exe", false}},
      {"\"C:\\Program Files\\Take Command\\tcc.exe\"",
       {"C:\\Program Files\\Take Command\\tcc.exe", false}},
      {"cmd.exe", {"cmd.exe", true}},
      {"\"cmd.exe\"", {"cmd.exe", true}},
      {"CMD", {"CMD", true}},
      {"4NT CMD.EXE", {"4NT CMD.EXE", true}},
      {"C:\\x\\cmd.exe", {"C:\\x\\cmd.exe", false}},
      {"sub\\cmd.exe", {"sub\\cmd.exe", false}},
      {".\\cmd.exe", {".\\cmd.exe", false}},
      {"D:/4DOS/4NT.EXE", {"D:/4DOS/4NT.EXE", false}},
      {"C:cmd.exe", {"C:cmd.exe", false}},
      {"\\\\server\\tools\\cmd.exe", {"\\\\server\\tools\\cmd.exe", false}},
      {"C:\\Program Files\\sh.exe", {"C:\\Program Files\\sh.exe", false}},
      // A quote at one end only is still taken off: no file name holds one.
      {"\"C:\\x\\cmd.exe", {"C:\\x\\cmd.exe", false}},
      {"cmd.exe\"", {"cmd.exe", true}},
      // Nothing named: no search, and a start that is refused.
      {"", {"", false}},
      {"\"", {"", false}},
      {"\"\"", {"", false}},
  };
  for (const auto& [value, name] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(InterpreterNameOf(value), name);
  }
}

TEST(WindowsProcessTest, TheCommandLineIsTheQuotedInterpreterAndTheArgumentText) {
  EXPECT_EQ(CommandLineOf("C:\\Windows\\System32\\cmd.exe", "/C GOLF"),
            "\"C:\\Windows\\System32\\cmd.exe\" /C GOLF");
  // The two blanks after /C must survive, as the argument text is passed on unchanged.
  EXPECT_EQ(CommandLineOf("C:\\Program Files\\sh.exe", "/C  a b"),
            "\"C:\\Program Files\\sh.exe\" /C  a b");
}

// The entry keeps its place and the spelling of its name. For "PathExt=.exe;.bat" the value starts
// as ".BAT;.CMD", ".exe" is appended and ".bat" is dropped as already there. Empty parts, as in
// ".COM;;.EXE;", vanish.
TEST(WindowsProcessTest, PathextBeginsWithTheBatchFiles) {
  const std::pair<Environment, Environment> cases[] = {
      {{"A=1", "PATHEXT=.COM;.EXE;.BAT;.CMD;.VBS", "Z=2"},
       {"A=1", "PATHEXT=.BAT;.CMD;.COM;.EXE;.VBS", "Z=2"}},
      {{"PathExt=.exe;.bat"}, {"PathExt=.BAT;.CMD;.exe"}},
      {{"PATHEXT="}, {"PATHEXT=.BAT;.CMD"}},
      {{"PATHEXT=.COM;;.EXE;"}, {"PATHEXT=.BAT;.CMD;.COM;.EXE"}},
      {{"PATH=C:\\GAME"}, {"PATH=C:\\GAME", "PATHEXT=.BAT;.CMD;.COM;.EXE"}},
  };
  for (const auto& [environment, expected] : cases) {
    EXPECT_EQ(CommandEnvironmentOf(environment), expected);
  }
}

// A fresh current directory for a launch, removed afterwards.
class LaunchTest : public InFreshDirectory {};

// The program's ComSpec set to `value` for one scope and put back as it was after it.
class ComSpecSetting {
 public:
  explicit ComSpecSetting(const std::wstring& value) {
    // Without a buffer the call gives the length with its terminator, the second call the length
    // without it: 28 and then 27 for C:\Windows\system32\cmd.exe. The second resize thus cuts the
    // terminator off.
    DWORD length = GetEnvironmentVariableW(L"ComSpec", nullptr, 0);
    if (length > 0) {
      saved_.resize(length);
      saved_.resize(GetEnvironmentVariableW(L"ComSpec", saved_.data(), length));
      had_ = true;
    }
    SetEnvironmentVariableW(L"ComSpec", value.c_str());
  }
  // A null value removes the variable, which restores a ComSpec that was not set before.
  ~ComSpecSetting() { SetEnvironmentVariableW(L"ComSpec", had_ ? saved_.c_str() : nullptr); }
  // A copy would put the old value back a second time, possibly in the middle of another setting.
  ComSpecSetting(const ComSpecSetting&) = delete;
  ComSpecSetting& operator=(const ComSpecSetting&) = delete;

 private:
  std::wstring saved_;
  // Tells a ComSpec that was set but empty from one that was absent, which saved_ alone cannot do.
  bool had_ = false;
};

fs::path SystemInterpreter() {
  wchar_t folder[MAX_PATH] = L"";
  GetSystemDirectoryW(folder, MAX_PATH);
  return fs::path(folder) / "cmd.exe";
}

// Covers bare names, which need the system's search, and full paths with and without quotes. The
// path with blanks works unquoted too, because CommandLineOf adds the quotes itself.
TEST_F(LaunchTest, AComSpecOfABareNameOrInQuotesStartsTheInterpreter) {
  std::ofstream("GOLF.BAT", std::ios::binary) << "@echo ran> RAN.TXT\r\n";
  // A copy of the interpreter in a folder with blanks, which only quotes keep together.
  fs::create_directory("Take Command");
  fs::copy_file(SystemInterpreter(), "Take Command\\cmd.exe");
  const std::wstring withBlanks = (path_ / "Take Command" / "cmd.exe").wstring();
  const std::wstring values[] = {
      L"cmd.exe",
      L"CMD",
      L"\"cmd.exe\"",
      L"\"" + SystemInterpreter().wstring() + L"\"",
      L"\"" + withBlanks + L"\"",
      withBlanks,
  };
  for (const std::wstring& value : values) {
    SCOPED_TRACE(Utf8Of(value));
    // Without this, the file left by the previous value would make the check below pass.
    fs::remove("RAN.TXT");
    ComSpecSetting comspec(value);
    WindowsProcess processes;
    EXPECT_EQ(processes.RunInterpreter("/C GOLF"), StartOutcome::Ran);
    EXPECT_TRUE(fs::exists("RAN.TXT"));
  }
}

// An empty ComSpec still counts as set, so InterpreterOf does not fall back to the cmd.exe of
// SystemRoot and the start is refused.
TEST_F(LaunchTest, AComSpecThatNamesNoProgramIsRefused) {
  std::ofstream("GOLF.BAT", std::ios::binary) << "@echo ran> RAN.TXT\r\n";
  // A bare name that the search does not find, and values that name nothing at all.
  const std::wstring values[] = {L"NONESUCH.EXE", L"NONESUCH", L"", L"\"", L"\"\""};
  for (const std::wstring& value : values) {
    SCOPED_TRACE(Utf8Of(value));
    ComSpecSetting comspec(value);
    WindowsProcess processes;
    EXPECT_EQ(processes.RunInterpreter("/C GOLF"), StartOutcome::Refused);
    EXPECT_FALSE(fs::exists("RAN.TXT"));
  }
}

TEST_F(LaunchTest, TheBatchFileBesideTheDosGameIsWhatRuns) {
  // The game itself: a DOS program, here bytes that no Windows can start.
  std::ofstream("GOLF.EXE", std::ios::binary) << "MZ not a Windows program";
  std::ofstream("GOLF.BAT", std::ios::binary) << "@echo ran> RAN.TXT\r\n";
  WindowsProcess processes;
  // Ran only says that the interpreter started and ended, whatever became of the command; RAN.TXT
  // shows that the batch file was chosen.
  ASSERT_EQ(processes.RunInterpreter("/C GOLF"), StartOutcome::Ran);
  EXPECT_TRUE(fs::exists("RAN.TXT"));
}

TEST_F(LaunchTest, AnInterpreterThatCannotStartIsRefused) {
  wchar_t saved[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"ComSpec", saved, MAX_PATH);
  // COMSPEC and ComSpec are one variable to Windows. The value is a full path, so no search takes
  // place and the start itself must fail.
  SetEnvironmentVariableW(L"COMSPEC", (path_ / "NONE.EXE").c_str());
  WindowsProcess processes;
  StartOutcome outcome = processes.RunInterpreter("/C GOLF");
  // The variable is put back before the check; an empty buffer means there was nothing to keep,
  // and null removes it.
  SetEnvironmentVariableW(L"ComSpec", saved[0] ? saved : nullptr);
  EXPECT_EQ(outcome, StartOutcome::Refused);
}

}  // namespace
}  // namespace z27::windows
