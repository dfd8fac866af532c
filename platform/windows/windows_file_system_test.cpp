/*
 * Checks the listing, the details and the renaming against real files in a fresh current
 * directory, and the attribute and name conversions on plain values. The file tests create entries
 * through the fixture's helpers, act through a WindowsFileSystem and then read the directory or
 * the files back.
 */
#include "platform/windows/windows_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/windows/fresh_directory_fixture.h"

namespace z27::windows {
namespace {

namespace fs = std::filesystem;

// A fresh current directory for each test, with helpers to make and read files.
class InTemporaryDirectory : public InFreshDirectory {
 protected:
  // Binary mode keeps the bytes as given, and the temporary stream closes the file at the end of
  // the statement, so it is complete before the test goes on.
  static void Make(const std::string& name, const std::string& content = "") {
    std::ofstream(name, std::ios::binary) << content;
  }
  static std::string Content(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The system's order is not fixed, so the names are sorted by their bytes, which puts capitals
  // first: "SUB" stands before "abc.z27".
  static std::vector<std::string> Listed(WindowsFileSystem& files) {
    std::unique_ptr<DirectoryStream> stream;
    EXPECT_EQ(files.OpenCurrentDirectory(stream), FileError::None);
    std::vector<std::string> names;
    std::string name;
    KindHint hint;
    // An EXPECT does not end the test, so a failed opening reaches this loop with a null stream.
    while (stream && stream->Next(name, hint) == FileError::None) {
      EXPECT_EQ(hint, KindHint::Unknown) << name;
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(InTemporaryDirectory, ListsEveryEntryByItsOwnNameWithoutDotEntries) {
  Make("abc.z27");
  Make("A Long Name.Z20");
  fs::create_directory("SUB");
  WindowsFileSystem files;
  EXPECT_EQ(Listed(files), (std::vector<std::string>{"A Long Name.Z20", "SUB", "abc.z27"}));
}

TEST_F(InTemporaryDirectory, DetailsCarryTheKindAndTheFilesOwnAttributes) {
  Make("PLAIN.Z20", "12345");
  Make("HIDDEN.Z20");
  Make("LOCKED.Z20");
  fs::create_directory("DIR");
  // The attributes are set outright because a new file may start with others, such as the archive
  // bit.
  SetFileAttributesW(L"PLAIN.Z20", FILE_ATTRIBUTE_ARCHIVE);
  SetFileAttributesW(L"HIDDEN.Z20", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  SetFileAttributesW(L"LOCKED.Z20", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  WindowsFileSystem files;
  EntryDetails details;
  ASSERT_EQ(files.Details("PLAIN.Z20", details), FileError::None);
  EXPECT_EQ(details.kind, EntryKind::RegularFile);
  EXPECT_EQ(details.attribute, uint8_t{0x00});
  // The lower-case name must find HIDDEN.Z20; hidden 2 and system 4 add up to 0x06.
  ASSERT_EQ(files.Details("hidden.z20", details), FileError::None);
  EXPECT_EQ(details.attribute, uint8_t{0x06});
  ASSERT_EQ(files.Details("LOCKED.Z20", details), FileError::None);
  EXPECT_EQ(details.attribute, uint8_t{0x00});
  ASSERT_EQ(files.Details("DIR", details), FileError::None);
  EXPECT_EQ(details.kind, EntryKind::Directory);
  EXPECT_EQ(details.attribute, uint8_t{0x10});
  EXPECT_EQ(files.Details("NONE.Z20", details), FileError::NotFound);
}

// The target ABC.Z20 differs from the existing abc.z20 in case alone, which Windows takes for the
// same name. Both contents are read again to show that the refused call changed neither file.
TEST_F(InTemporaryDirectory, RenamingNeverReplacesAFile) {
  Make("ABC.Z27", "chosen");
  Make("abc.z20", "kept");
  WindowsFileSystem files;
  EXPECT_EQ(files.RenameNoReplace("ABC.Z27", "ABC.Z20"), FileError::Exists);
  EXPECT_EQ(Content("ABC.Z27"), "chosen");
  EXPECT_EQ(Content("abc.z20"), "kept");
  EXPECT_EQ(files.RenameNoReplace("NONE.Z27", "NONE.Z20"), FileError::NotFound);
  ASSERT_EQ(files.RenameNoReplace("ABC.Z27", "DEF.Z20"), FileError::None);
  EXPECT_EQ(Content("DEF.Z20"), "chosen");
  EXPECT_EQ(Listed(files), (std::vector<std::string>{"DEF.Z20", "abc.z20"}));
}

TEST(WindowsFileSystemTest, AttributeBytesKeepTheBitsOfTheSearchsMask) {
  EXPECT_EQ(AttributeByteOf(FILE_ATTRIBUTE_NORMAL), 0);
  EXPECT_EQ(AttributeByteOf(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_EQ(AttributeByteOf(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED), 0x02);
  // The reparse point bit, 0x400, lies above the byte and must drop out, leaving 0x10.
  EXPECT_EQ(AttributeByteOf(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT), 0x10);
  EXPECT_EQ(AttributeByteOf(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_COMPRESSED), 0x04);
}

TEST(WindowsFileSystemTest, NamesGoBetweenUtf8AndWideUnchanged) {
  EXPECT_EQ(WideOf("GOLF.BAT"), L"GOLF.BAT");
  EXPECT_EQ(WideOf("caf\xC3\xA9.z20"), L"caf\u00E9.z20");
  EXPECT_EQ(Utf8Of(L"caf\u00E9.z20"), "caf\xC3\xA9.z20");
  EXPECT_EQ(Utf8Of(L""), "");
}

}  // namespace
}  // namespace z27::windows
