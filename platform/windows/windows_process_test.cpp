#include "platform/windows/windows_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/windows/fresh_directory_fixture.h"

namespace z27::windows {
namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::string>;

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

TEST(WindowsProcessTest, TheCommandLineIsTheQuotedInterpreterAndTheArgumentText) {
  EXPECT_EQ(CommandLineOf("C:\\Windows\\System32\\cmd.exe", "/C GOLF"),
            "\"C:\\Windows\\System32\\cmd.exe\" /C GOLF");
  EXPECT_EQ(CommandLineOf("C:\\Program Files\\sh.exe", "/C  a b"),
            "\"C:\\Program Files\\sh.exe\" /C  a b");
  EXPECT_EQ(CommandLineOf("C:\\Windows\\System32\\cmd.exe", ""),
            "\"C:\\Windows\\System32\\cmd.exe\"");
}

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

TEST_F(LaunchTest, TheBatchFileBesideTheDosGameIsWhatRuns) {
  // The game itself: a DOS program, here bytes that no Windows can start.
  std::ofstream("GOLF.EXE", std::ios::binary) << "MZ not a Windows program";
  std::ofstream("GOLF.BAT", std::ios::binary) << "@echo ran> RAN.TXT\r\n";
  WindowsProcess processes;
  ASSERT_EQ(processes.RunInterpreter("/C GOLF"), StartOutcome::Ran);
  EXPECT_TRUE(fs::exists("RAN.TXT"));
}

TEST_F(LaunchTest, AnInterpreterThatCannotStartIsRefused) {
  wchar_t saved[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"ComSpec", saved, MAX_PATH);
  SetEnvironmentVariableW(L"COMSPEC", (path_ / "NONE.EXE").c_str());
  WindowsProcess processes;
  StartOutcome outcome = processes.RunInterpreter("/C GOLF");
  SetEnvironmentVariableW(L"ComSpec", saved[0] ? saved : nullptr);
  EXPECT_EQ(outcome, StartOutcome::Refused);
}

}  // namespace
}  // namespace z27::windows
