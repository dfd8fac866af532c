// What the tests of the course selection's flow share: a directory in memory, the
// program's texts they look for, and a count of a text's occurrences.
#pragma once

#include <string>
#include <vector>

#include "tests/support/memory_file_system.h"

namespace z27 {

using Names = std::vector<std::string>;

inline const std::string kPrompt = "      Enter the number of the course you wish to play => ";
inline const std::string kTitle = "Menu of available ZAVO-27 Golf Courses";
inline const Names kFiveCourses = {"GOLF", "A.Z20", "B.Z20", "C.Z20", "D.Z20", "E.Z20"};

inline MemoryFileSystem Directory(const Names& names) {
  MemoryFileSystem files;
  for (const std::string& name : names) files.Add(name);
  return files;
}

inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The active courses of the directory (extension .Z27), in directory order.
inline Names Active(const MemoryFileSystem& files) {
  Names active;
  for (const std::string& name : files.Names()) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".Z27") == 0) active.push_back(name);
  }
  return active;
}

}  // namespace z27
