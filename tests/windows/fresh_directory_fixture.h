// A fixture for the tests of the Windows platform over real files: a fresh directory,
// made the current one for the test and removed afterwards with everything in it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace z27::windows {

class InFreshDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    previous_ = std::filesystem::current_path();
    path_ = std::filesystem::temp_directory_path() /
            ("z27-" + std::string(test->test_suite_name()) + "-" +
             std::to_string(GetCurrentProcessId()) + "-" + test->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    // A read-only file is removed only once its mark is taken away.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(path_);
  }

  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace z27::windows
