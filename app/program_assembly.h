// The assembly of the program from a platform's objects: the part of every composition
// root (app/main_<platform>.cpp) that is the same on every platform.
//
// A composition root builds the platform's objects (the platform decides the screen
// model's size and which standard handles are the console) and hands them to
// RunProgram, which builds the services over them, runs the course selection and
// returns its exit code for the composition root to return.
#pragma once

#include <memory>

#include "platform/file_system.h"
#include "platform/key_source.h"
#include "platform/output_sink.h"
#include "platform/process.h"
#include "platform/program_screen.h"
#include "services/console/answer_input.h"
#include "services/console/text_console.h"
#include "services/files/directory_names.h"
#include "services/files/directory_search.h"
#include "services/files/file_renamer.h"
#include "services/system/command_launcher.h"
#include "services/system/program_end.h"

namespace z27 {

struct PlatformParts {
  const ProgramScreen& screen;  // the model's size, its display, the start-up record ...
  OutputSink& standardOutput;   // printed text goes there while output is redirected
  ByteSource& standardInput;    // the answers, when there are no keys
  FileSystem& fileSystem;       // the current directory
  ProcessPort& processes;       // the command interpreter
};

struct Services;

// The services of a run, built over a platform's parts: the console, its keyboard, the
// answer input, the file services, the command launch and the program end. The program
// and the tests (over their doubles) build them here alike.
struct ProgramServices {
  // REQUIRES: parts.screen.Size(). What `parts` refers to must outlive the services.
  explicit ProgramServices(const PlatformParts& parts);
  Services Get();

  TextConsole console;
  std::unique_ptr<KeySource> keys;  // where standard input is the console
  AnswerInput answers;
  DirectoryNames names;
  DirectorySearch search;
  FileRenamer renamer;
  CommandLauncher commands;
  ProgramEnd end;
};

// Builds the services over `parts` and runs the course selection; its exit code. A
// screen too small for the program ends the run instead, before anything is drawn:
// EndOnTooSmall with standard error.
int RunProgram(const PlatformParts& parts);

// The end of a run whose screen is too small for the program: kTooSmallMessage and a
// line end on `errors`, then the end after a message, which in a window of the
// program's own, when standard error is that console too, writes the key prompt there
// and waits for a key from the console's keyboard (parts.screen.Keys); exit code 0.
// Nothing is drawn, and no file is touched.
int EndOnTooSmall(const PlatformParts& parts, OutputSink& errors);

}  // namespace z27
