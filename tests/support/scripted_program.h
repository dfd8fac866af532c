// The whole program in memory, for in-process tests of the course selection's flow:
// answers in, screen, output and renames out.
//
// The program runs over a file system of the test's choosing (MemoryFileSystem) on a
// console of 80 x 25 without a display. With Standard::Console, standard input and
// output are the console: the answers are typed on a scripted keyboard (Type, Press)
// and the program writes onto the screen (Row). With Standard::Redirected both are
// redirected: the answers are the bytes of Input and what the program prints is
// Output. The command interpreter records the argument text of every start and reports
// `outcome`.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/course_selection.h"
#include "app/program_assembly.h"
#include "platform/file_system.h"
#include "platform/pc_keys.h"
#include "platform/process.h"
#include "tests/support/screen_double.h"
#include "tests/support/screen_dump.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/string_sink.h"

namespace z27 {

// The command interpreter of the tests: it records what it is asked to run.
class RecordingProcesses : public ProcessPort {
 public:
  StartOutcome RunInterpreter(std::string_view argumentText) override {
    started.emplace_back(argumentText);
    if (onRun) onRun();
    return outcome;
  }
  std::vector<std::string> started;  // the argument text of every start, in order
  StartOutcome outcome = StartOutcome::Ran;
  std::function<void()> onRun;  // called while "the game" runs
};

enum class Standard { Console, Redirected };

class ScriptedProgram {
 public:
  // files must outlive the program. `input`: the bytes of redirected standard input.
  ScriptedProgram(FileSystem& files, Standard standard, std::string input = {})
      : bytes_(std::move(input)),
        screen_(ModelSize{80, 25}, nullptr,
                StartUpRecord{standard == Standard::Console, standard == Standard::Console},
                nullptr,
                [this] {
                  auto keys = std::make_unique<ScriptedKeys>();
                  keys_ = keys.get();
                  return keys;
                }),
        parts_{screen_, output_, bytes_, files, processes},
        services_(parts_) {}

  // Types `text` and Enter, each key on its own (as typed slowly). On the console only.
  void Type(std::string_view text) {
    keys_->Slowly(text);
    keys_->Burst({key::kEnter});
  }
  // Presses keys in one burst. On the console only.
  void Press(std::initializer_list<PcKey> keys) { keys_->Burst(keys); }

  // Runs the program flow until it ends; its exit code. Nothing when the program
  // waited for a key that the script does not hold.
  std::optional<int> Run() {
    try {
      return CourseSelection(services_.Get()).Run();
    } catch (const std::runtime_error&) {  // the scripted keyboard has no more keys
      return std::nullopt;
    }
  }

  std::string Row(int row) const { return TrimmedScreenRow(services_.console.screen(), row); }
  const std::string& Output() const { return output_.text; }

  RecordingProcesses processes;

 private:
  ScriptedKeys* keys_ = nullptr;  // the console's keyboard, made with the services
  StringBytes bytes_;
  StringSink output_;
  ScreenDouble screen_;
  PlatformParts parts_;
  ProgramServices services_;
};

}  // namespace z27
