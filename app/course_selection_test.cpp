// The program flow in process: the whole course selection over an in-memory directory,
// with answers from a script, and the screen, the output and the renames it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/flow_fixtures.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/scripted_program.h"

namespace z27 {
namespace {

TEST(ProgramFlow, EveryWayOfTheRun) {
  struct Case {
    const char* what;
    Names files;
    std::string input;
    StartOutcome interpreter;
    Names renames;        // asked of the file system, in order
    Names started;        // argument texts given to the interpreter
    std::string message;  // a part of the output
  } cases[] = {
      {"no game",
       {"A.Z20"},
       "1\n",
       StartOutcome::Ran,
       {},
       {},
       "\nNo GOLF.EXE file was found, this program must be run in\n"
       "the directory that contains GOLF.EXE and the courses.\n"},
      {"no courses",
       {"GOLF.EXE", "README.TXT", "A.Z30"},
       "1\n",
       StartOutcome::Ran,
       {},
       {},
       "No ZAVO-27 courses were found, this program must be run in\n"},
      {"active courses made inactive first",
       {"GOLF.BAT", "A.Z27", "B.Z20", "C.Z27"},
       "2\n",
       StartOutcome::Ran,
       {"A.Z27>A.Z20", "C.Z27>C.Z20", "B.Z20>B.Z27"},
       {"/C GOLF"},
       kPrompt + "2\n"},
      {"other extensions are courses too",
       {"GOLF", "ABC.Z21", "X.Z2"},
       "2\n",
       StartOutcome::Ran,
       {"X.Z2>X.Z27"},
       {"/C GOLF"},
       kPrompt + "2\n"},
      {"an interpreter that cannot start",
       {"GOLF", "A.Z20"},
       "1\n",
       StartOutcome::Refused,
       {"A.Z20>A.Z27"},
       {"/C GOLF"},
       kPrompt + "1\n\nIllegal function call in module Z27"},
      {"no memory for the interpreter",
       {"GOLF", "A.Z20"},
       "1\n",
       StartOutcome::OutOfMemory,
       {"A.Z20>A.Z27"},
       {"/C GOLF"},
       kPrompt + "1\n\nOut of memory in module Z27"},
      {"the input ends before an answer",
       {"GOLF", "A.Z20"},
       "",
       StartOutcome::Ran,
       {},
       {},
       kPrompt + "\nInput past end of file in module Z27"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files = Directory(c.files);
    ScriptedProgram program(files, Standard::Redirected, c.input);
    program.processes.outcome = c.interpreter;
    EXPECT_EQ(program.Run(), 0) << c.what;
    EXPECT_EQ(files.renames, c.renames) << c.what;
    EXPECT_EQ(program.processes.started, c.started) << c.what;
    EXPECT_NE(program.Output().find(c.message), std::string::npos) << c.what << ":\n"
                                                                   << program.Output();
  }
}

TEST(ProgramFlow, ExactlyTheChosenCourseIsActiveWhileTheGameRuns) {
  MemoryFileSystem files = Directory({"GOLF", "A.Z27", "B.Z20", "C.Z27", "d.z27"});
  ScriptedProgram program(files, Standard::Redirected, "2\n");
  Names activeDuringTheGame;
  program.processes.onRun = [&] { activeDuringTheGame = Active(files); };
  EXPECT_EQ(program.Run(), 0);
  EXPECT_EQ(activeDuringTheGame, Names{"B.Z27"});
}

// Where the file system looks names up without regard to case, every spelling of the
// active course finds the one file, and the course can be chosen again, in this run and
// the next: no "File already exists", the chosen course alone active, the game started.
// The file systems differ in what a lookup tells: one identity per file, one per
// spelling (some FUSE drivers), and old spellings that go on finding a renamed file.
TEST(ProgramFlow, OnAFileSystemThatIgnoresCaseAnyCourseCanBeChosenAgain) {
  struct Kind {
    const char* what;
    bool identityPerSpelling;
    bool staleSpellings;
  } kinds[] = {
      {"one identity per file", false, false},
      {"one identity per spelling", true, false},
      {"old spellings still found", false, true},
      {"both", true, true},
  };
  struct Case {
    std::string active;   // the spelling of the active course DEF.Z27
    std::string answers;  // of the two runs
    Names after;
  } cases[] = {
      {"def.z27", "23", {"GOLF", "abc.z20", "DEF.Z20", "XYZ.Z27"}},
      {"def.z27", "22", {"GOLF", "abc.z20", "DEF.Z27", "xyz.z20"}},
      {"Def.Z27", "23", {"GOLF", "abc.z20", "DEF.Z20", "XYZ.Z27"}},
      {"Def.Z27", "32", {"GOLF", "abc.z20", "DEF.Z27", "XYZ.Z20"}},
      {"DEF.Z27", "22", {"GOLF", "abc.z20", "DEF.Z27", "xyz.z20"}},
      {"DEF.Z27", "12", {"GOLF", "ABC.Z20", "DEF.Z27", "xyz.z20"}},
  };
  for (const Kind& kind : kinds) {
    for (const Case& c : cases) {
      std::string what = std::string(kind.what) + ", " + c.active + ", " + c.answers;
      MemoryFileSystem files = Directory({"GOLF", "abc.z20", c.active, "xyz.z20"});
      files.foldsCase = true;
      files.identityPerSpelling = kind.identityPerSpelling;
      files.staleSpellings = kind.staleSpellings;
      for (char answer : c.answers) {
        ScriptedProgram program(files, Standard::Redirected, std::string(1, answer) + "\n");
        EXPECT_EQ(program.Run(), 0) << what;
        EXPECT_EQ(program.processes.started, Names{"/C GOLF"}) << what << ":\n" << program.Output();
        EXPECT_EQ(program.Output().find("already exists"), std::string::npos) << what;
      }
      EXPECT_EQ(files.Names(), c.after) << what;
    }
  }
}

// --- Standard input and output on the console --------------------------------------------

}  // namespace
}  // namespace z27
