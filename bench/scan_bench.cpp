// The course scan against the cost of reading the directory.
//
// Builds a directory of 100,000 files (the game, courses, and other files), once with
// 100 courses and once with 10,000, one course of each active. Each round runs, on the
// same directory: the whole program (standard input from /dev/null, so that it ends at
// the course prompt; standard output to /dev/null), and a minimal scan written here
// (opendir/readdir with fnmatch on "*.Z2?", nothing else). A third set answers 1 with
// the last of 100 courses active (echo 1 | z27): the deactivation, the choice and the
// start of the game. It prints the medians and their ratio, which bench/README.md
// bounds at 1.25.
//
// The directory is read from the page cache in every round (the first, untimed round
// brings it there). The game check reads the directory up to the game's entry, so
// where the game stands in the directory order is printed too.
//
// The program is $Z27, or the z27 beside this benchmark's folder (build-bench/z27).
// Usage: scan_bench [rounds]
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kFiles = 100000;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Touch(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    perror(path.c_str());
    exit(1);
  }
  close(fd);
}

std::string CourseName(int n, const char* extension) {
  char name[16];
  snprintf(name, sizeof name, "C%07d.%s", n, extension);
  return name;
}

std::string Build(int courses) {
  char pattern[] = "/tmp/z27-scan-bench-XXXXXX";
  std::string directory = mkdtemp(pattern);
  Touch(directory + "/GOLF.EXE");
  for (int n = 0; n < courses; ++n) Touch(directory + "/" + CourseName(n, n == 0 ? "Z27" : "Z20"));
  char name[16];
  for (int n = 0; n < kFiles - courses - 1; ++n) {
    snprintf(name, sizeof name, "/F%07d.DAT", n);
    Touch(directory + name);
  }
  return directory;
}

// The smallest scan that finds the courses: one pass, a pattern match per name.
int MinimalScan(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  int found = 0;
  while (const dirent* entry = readdir(dir)) {
    if (fnmatch("*.Z2?", entry->d_name, 0) == 0) ++found;
  }
  closedir(dir);
  return found;
}

// Where the game stands in the directory order, as a share of the entries.
double GamePosition(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  int index = 0, game = 0;
  while (const dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, "GOLF.EXE") == 0) game = index;
    ++index;
  }
  closedir(dir);
  return static_cast<double>(game) / index;
}

void RunProgram(const std::string& program, const std::string& directory,
                const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);  // no controlling terminal
  std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child;
  if (posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ) != 0) {
    perror(program.c_str());
    exit(1);
  }
  int status;
  waitpid(child, &status, 0);
  std::filesystem::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

void Rename(const std::string& directory, int n, const char* from, const char* to) {
  rename((directory + "/" + CourseName(n, from)).c_str(),
         (directory + "/" + CourseName(n, to)).c_str());
}

// Makes course `active` the one active course again, after a run that chose `chosen`.
void Reactivate(const std::string& directory, int active, int chosen) {
  if (chosen != active) Rename(directory, chosen, "Z27", "Z20");
  Rename(directory, active, "Z20", "Z27");
}

bool Measure(const std::string& program, int courses, int rounds, double target, bool choose) {
  std::string directory = Build(courses);
  // The answer: none, or the first course, with the last one active.
  std::string input = "/dev/null";
  int active = 0;
  if (choose) {
    input = directory + ".answer";  // beside the directory, not in it
    FILE* answer = fopen(input.c_str(), "w");
    fputs("1\n", answer);
    fclose(answer);
    Rename(directory, 0, "Z27", "Z20");
    active = courses - 1;
    std::string game = directory + "/GOLF";  // the game: a command that ends at once
    FILE* script = fopen(game.c_str(), "w");
    fputs("#!/bin/sh\n", script);
    fclose(script);
    chmod(game.c_str(), 0755);
  }
  std::vector<double> whole, minimal;
  for (int round = 0; round <= rounds; ++round) {
    Reactivate(directory, active, choose ? 0 : active);
    double start = Now();
    RunProgram(program, directory, input);
    double middle = Now();
    int found = MinimalScan(directory);
    double end = Now();
    if (found != courses) fprintf(stderr, "minimal scan found %d courses\n", found);
    if (round == 0) continue;  // brings the directory into the page cache
    whole.push_back(middle - start);
    minimal.push_back(end - middle);
  }
  struct stat info;
  bool deactivated = stat((directory + "/" + CourseName(active, "Z27")).c_str(), &info) != 0;
  double ratio = Median(whole) / Median(minimal);
  printf(
      "%6d courses in %d files%s (game at %2.0f%% of the directory order): program %.1f ms, "
      "minimal scan %.1f ms, ratio %.2f (target %.2f)%s%s\n",
      courses, kFiles, choose ? ", answer 1, the last active" : "", 100 * GamePosition(directory),
      Median(whole), Median(minimal), ratio, target, ratio <= target ? "" : "  ABOVE TARGET",
      deactivated ? "" : "  (the program did not deactivate the active course)");
  std::filesystem::remove_all(directory);
  if (choose) std::filesystem::remove(input);
  return ratio <= target;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 11;
  std::string program;
  if (const char* z27 = getenv("Z27")) {
    program = z27;
  } else {
    program = (std::filesystem::absolute(argv[0]).parent_path().parent_path() / "z27").string();
  }
  // The bound of bench/README.md's budget for whole runs.
  constexpr double kBound = 1.25;
  bool met = Measure(program, 100, rounds, kBound, false);
  met &= Measure(program, 10000, rounds, kBound, false);
  met &= Measure(program, 100, rounds, kBound, true);
  return met ? 0 : 1;
}
