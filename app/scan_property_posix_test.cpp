// The course scan over randomly made real directories: whatever the names, cases,
// collisions and kinds of entry, no file is lost, replaced or left under a name that the
// scan did not choose, and after a complete scan no listed course is active.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/course_scan.h"
#include "platform/letter_case.h"
#include "platform/posix/posix_file_system.h"
#include "services/console/text_console.h"
#include "services/errors/run_time_error.h"
#include "services/files/directory_search.h"
#include "services/files/file_renamer.h"
#include "services/system/program_end.h"
#include "tests/support/test_services.h"

namespace z27 {
namespace {

namespace fs = std::filesystem;

// An 8.3 name in upper case whose extension is Z2 and at most one more character.
bool CourseName(const std::string& upper) {
  static const std::regex pattern("[A-Z0-9!#$%&'()@^_`{}~-]{1,8}\\.Z2[A-Z0-9!#$%&'()@^_`{}~-]?");
  return std::regex_match(upper, pattern);
}

bool Active(const std::string& upper) {
  return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".Z27") == 0;
}

struct Entry {
  std::string name;
  bool ordinary = false;  // a regular file or a link to one
  std::string content;    // of a regular file
};

class RandomDirectory {
 public:
  explicit RandomDirectory(unsigned seed) : random_(seed) {
    char pattern[] = "/tmp/z27-prop-XXXXXX";
    path_ = mkdtemp(pattern);
    char targets[] = "/tmp/z27-targets-XXXXXX";
    targets_ = mkdtemp(targets);
    int count = Pick(10) == 0 ? 95 + Pick(40) : 1 + Pick(40);
    for (int i = 0; i < count; ++i) AddEntry(i);
  }
  ~RandomDirectory() {
    fs::remove_all(path_);
    fs::remove_all(targets_);
  }
  const std::string& path() const { return path_; }

  // Every entry by its inode number, which a rename keeps.
  std::map<ino_t, Entry> Entries() const {
    std::map<ino_t, Entry> entries;
    for (const auto& item : fs::directory_iterator(path_)) {
      struct stat info, target;
      std::string full = item.path().string();
      lstat(full.c_str(), &info);
      Entry entry;
      entry.name = item.path().filename().string();
      entry.ordinary = stat(full.c_str(), &target) == 0 && S_ISREG(target.st_mode);
      if (S_ISREG(info.st_mode)) entry.content = Content(full);
      entries[info.st_ino] = entry;
    }
    return entries;
  }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::string RandomName() {
    static const char* extensions[] = {"Z27", "Z20", "Z21", "Z2",   "z27", "z20",
                                       "Z2 ", "Z30", "TXT", "Z27X", ""};
    static const std::string letters = "ABab1~_";
    std::string base;
    int length = 1 + Pick(Pick(6) == 0 ? 10 : 3);
    for (int i = 0; i < length; ++i) base += letters[static_cast<size_t>(Pick(7))];
    if (Pick(25) == 0) base.insert(base.begin() + Pick(static_cast<int>(base.size()) + 1), ' ');
    if (Pick(30) == 0) base = "." + base;
    std::string extension = extensions[Pick(11)];
    return extension.empty() ? base : base + "." + extension;
  }

  void AddEntry(int id) {
    std::string name = RandomName();
    std::string full = path_ + "/" + name;
    std::string target = targets_ + "/t" + std::to_string(id);
    switch (Pick(20)) {
      case 0:
        mkdir(full.c_str(), 0755);
        break;
      case 1:
        Write(target, "target " + std::to_string(id));
        symlink(target.c_str(), full.c_str());
        break;
      case 2:
        symlink(target.c_str(), full.c_str());
        break;  // dangling
      case 3:
        mkfifo(full.c_str(), 0644);
        break;
      default:
        Write(full, "course " + std::to_string(id));
        break;
    }
  }

  static void Write(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return;  // the name exists already: a collision, as intended
    ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
  }

  static std::string Content(const std::string& path) {
    char buffer[64];
    int fd = open(path.c_str(), O_RDONLY);
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  }

  std::mt19937 random_;
  std::string path_;
  std::string targets_;
};

struct ScanResult {
  std::string outcome;
  std::vector<std::string> slots;
};

ScanResult Scan(const std::string& directory) {
  fs::path previous = fs::current_path();
  fs::current_path(directory);
  posix::PosixFileSystem files;
  TestServices services(files);
  ScanResult result{"returned", {}};
  try {
    if (std::optional<CourseTable> table =
            ScanCourses(services.search, services.renamer, services.console)) {
      result.slots.assign(table->slots.begin() + 1, table->slots.begin() + 1 + table->courseCount);
    } else {
      result.outcome = "ended";
    }
  } catch (const RunTimeFailure& failure) {
    result.outcome = std::to_string(failure.number);
  }
  fs::current_path(previous);
  return result;
}

TEST(ScanProperty, FilesArePreservedUpToTheDeactivatingRenames) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    RandomDirectory directory(seed);
    std::map<ino_t, Entry> before = directory.Entries();
    ScanResult result = Scan(directory.path());
    std::map<ino_t, Entry> after = directory.Entries();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", outcome " + result.outcome);

    // The same entries, each under its own name or under the one deactivating rename.
    ASSERT_EQ(before.size(), after.size());
    std::multiset<std::string> upperBefore;
    for (const auto& [inode, entry] : before) upperBefore.insert(UpperCase(entry.name));
    for (const auto& [inode, old] : before) {
      ASSERT_TRUE(after.count(inode)) << old.name << " was lost";
      const Entry& now = after.at(inode);
      EXPECT_EQ(now.content, old.content) << old.name;
      if (now.name == old.name) continue;
      std::string upper = UpperCase(old.name);
      EXPECT_TRUE(old.ordinary && CourseName(upper) && Active(upper)) << old.name;
      EXPECT_EQ(now.name, upper.substr(0, upper.size() - 4) + ".Z20") << old.name;
    }

    // Courses: distinct upper-case names of ordinary course files.
    std::set<std::string> courses;
    for (const auto& [inode, entry] : before) {
      if (entry.ordinary && CourseName(UpperCase(entry.name)))
        courses.insert(UpperCase(entry.name));
    }
    if (courses.empty()) {
      EXPECT_EQ(result.outcome, "ended");
      continue;
    }
    if (result.outcome == "58") {
      // Refused only because the inactive name of an active course was taken.
      bool justified = false;
      for (const auto& [inode, entry] : after) {
        std::string upper = UpperCase(entry.name);
        if (!entry.ordinary || !CourseName(upper) || !Active(upper)) continue;
        std::string inactive = upper.substr(0, upper.size() - 4) + ".Z20";
        for (const auto& [other, taken] : after) justified |= UpperCase(taken.name) == inactive;
      }
      EXPECT_TRUE(justified);
      continue;
    }
    ASSERT_EQ(result.outcome, "returned");
    EXPECT_EQ(result.slots.size(), std::min<size_t>(courses.size(), 100));
    EXPECT_TRUE(std::is_sorted(result.slots.begin(), result.slots.end()));
    for (const std::string& slot : result.slots) EXPECT_NE(slot.substr(9), "Z27") << slot;
    // No ordinary course file is left active, not even a twin whose name differs from
    // another in letter case alone.
    for (const auto& [inode, entry] : after) {
      std::string upper = UpperCase(entry.name);
      EXPECT_FALSE(entry.ordinary && CourseName(upper) && Active(upper))
          << entry.name << " stayed active";
    }
  }
}

}  // namespace
}  // namespace z27
