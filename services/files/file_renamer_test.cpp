#include "services/files/file_renamer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/errors/run_time_error.h"
#include "tests/support/memory_file_system.h"

namespace z27 {
namespace {

using Names = std::vector<std::string>;

// The run-time error number that RenameFile ended with, 0 when it returned.
int RenameError(FileRenamer& renamer, const std::string& from, const std::string& to) {
  try {
    renamer.RenameFile(from, to);
  } catch (const RunTimeFailure& failure) {
    return failure.number;
  }
  return 0;
}

TEST(RenameFile, RefusesBadCharactersBeforeAskingTheSystem) {
  std::vector<std::string> bad = {"\x1F", "\x7F", "\x80", "\xFF", "*", "?", "/"};
  for (char c : std::string("\"+,:;<=>[]|")) bad.push_back(std::string(1, c));
  for (const std::string& character : bad) {
    for (bool inOld : {true, false}) {
      MemoryFileSystem files;
      files.Add("ABC.Z20");
      DirectoryNames names(files);
      FileRenamer renamer(names);
      std::string broken = "AB" + character + "     .Z20";
      EXPECT_EQ(
          RenameError(renamer, inOld ? broken : "ABC     .Z20", inOld ? "ABC     .Z27" : broken),
          64)
          << static_cast<int>(static_cast<uint8_t>(character[0]));
      EXPECT_TRUE(files.renames.empty());
      EXPECT_EQ(files.Names(), Names{"ABC.Z20"});
    }
  }
}

TEST(RenameFile, AnOldNameWithAQuestionMarkIsBadEvenWhenAFileWouldMatch) {
  MemoryFileSystem files;
  files.Add("ABC.Z20");
  DirectoryNames names(files);
  FileRenamer renamer(names);
  EXPECT_EQ(RenameError(renamer, "AB?     .Z20", "ABC     .Z27"), 64);
  EXPECT_EQ(files.Names(), Names{"ABC.Z20"});
}

TEST(RenameFile, PaddedNamesDenoteTheFileWithoutTheirBlanks) {
  struct Case {
    Names before;
    const char* from;
    const char* to;
    Names after;
  };
  const Case cases[] = {
      {{"ABC.Z27"}, "ABC     .Z27", "ABC     .Z20", {"ABC.Z20"}},
      {{"X.Z2"}, "X       .Z2", "X       .Z27", {"X.Z27"}},
      {{"ABCDEFGH.Z20"}, "ABCDEFGH.Z20", "ABCDEFGH.Z27", {"ABCDEFGH.Z27"}},
      {{"ABC.Z20"}, "abc     .z20", "abc     .z27", {"ABC.Z27"}},
      {{"abc.z27"}, "ABC     .Z27", "ABC     .Z20", {"ABC.Z20"}},
      {{"AbC.Z27", "DEF.Z20"}, "ABC     .Z27", "ABC     .Z20", {"ABC.Z20", "DEF.Z20"}},
      {{"GOLF"}, "GOLF    .   ", "GOLF    .EXE", {"GOLF.EXE"}},
      {{"ABC.Z20"}, "ABC.Z20", "ABC.Z21", {"ABC.Z21"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    for (const std::string& name : c.before) files.Add(name);
    DirectoryNames names(files);
    FileRenamer renamer(names);
    EXPECT_EQ(RenameError(renamer, c.from, c.to), 0) << c.from;
    EXPECT_EQ(files.Names(), c.after) << c.from;
  }
}

TEST(RenameFile, DenotedNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"ABC     .Z20", "ABC.Z20"}, {"ABC     .   ", "ABC"},
      {"A B     .Z20", "A B.Z20"}, {"ABC", "ABC"},
      {"ABC   ", "ABC"},           {"X       .Z2 ", "X.Z2"},
      {"abc     .z20", "abc.z20"}, {"", ""},
      {"ABC.Z 0", "ABC.Z 0"},
  };
  for (const auto& [name, denoted] : cases) EXPECT_EQ(DenotedName(name), denoted) << name;
}

TEST(RenameFile, TheExactNameComesFirstThenAnOrdinaryFile) {
  MemoryFileSystem twins;
  twins.Add("abc.z27").Add("ABC.Z27");
  DirectoryNames firstNames(twins);
  FileRenamer first(firstNames);
  EXPECT_EQ(RenameError(first, "ABC     .Z27", "ABC     .Z20"), 0);
  EXPECT_EQ(twins.Names(), (Names{"abc.z27", "ABC.Z20"}));

  MemoryFileSystem withDirectory;
  withDirectory.Add("ABC.Z27", EntryKind::Directory).Add("abc.z27");
  DirectoryNames secondNames(withDirectory);
  FileRenamer second(secondNames);
  EXPECT_EQ(RenameError(second, "ABC     .Z27", "ABC     .Z20"), 0);
  EXPECT_EQ(withDirectory.Names(), (Names{"ABC.Z27", "ABC.Z20"}))
      << "the file is renamed, not the directory of the same name";
}

TEST(RenameFile, AnExistingNewNameInAnyCaseIsRefusedAndNothingChanges) {
  const Names cases[] = {{"ABC.Z27", "ABC.Z20"}, {"ABC.Z27", "abc.z20"}, {"abc.z27", "Abc.Z20"}};
  for (const Names& before : cases) {
    MemoryFileSystem files;
    for (const std::string& name : before) files.Add(name);
    DirectoryNames names(files);
    FileRenamer renamer(names);
    EXPECT_EQ(RenameError(renamer, "ABC     .Z27", "ABC     .Z20"), 58) << before[1];
    EXPECT_EQ(files.Names(), before);
    EXPECT_TRUE(files.renames.empty());
  }
}

// The very file being renamed is no file that exists under the new name: a change of
// case alone renames it. Any other file of that name in any case is one.
TEST(RenameFile, ACaseOnlyChangeRenamesTheVeryFile) {
  MemoryFileSystem files;
  files.Add("abc.z20");
  DirectoryNames names(files);
  FileRenamer renamer(names);
  EXPECT_EQ(RenameError(renamer, "abc     .z20", "ABC     .Z20"), 0);
  EXPECT_EQ(files.Names(), Names{"ABC.Z20"});
  files.Add("abc.z20");
  EXPECT_EQ(RenameError(renamer, "abc     .z20", "ABC     .Z20"), 58);
  EXPECT_EQ(files.Names(), (Names{"ABC.Z20", "abc.z20"}));
}

TEST(RenameFile, AMissingOldFileIsFileNotFound) {
  MemoryFileSystem files;
  files.Add("DEF.Z27").Add("ABC.Z27", EntryKind::Dangling);
  DirectoryNames names(files);
  FileRenamer renamer(names);
  EXPECT_EQ(RenameError(renamer, "XYZ     .Z27", "XYZ     .Z20"), 53);
  EXPECT_EQ(files.Names(), (Names{"DEF.Z27", "ABC.Z27"}));
}

TEST(RenameFile, SystemRefusalsBecomeRunTimeErrors) {
  const std::pair<FileError, int> cases[] = {
      {FileError::NotFound, 53},
      {FileError::Exists, 58},
      {FileError::CrossDevice, 74},
      {FileError::NotDirectory, 76},
      {FileError::PermissionDenied, 70},
      {FileError::IoError, 57},
      {FileError::NotReady, 71},
      {FileError::NameTooLong, 64},
      {FileError::OutOfMemory, 5},
      {FileError::TooManyOpen, 5},
      {FileError::Other, 5},
  };
  for (const auto& [error, number] : cases) {
    MemoryFileSystem files;
    files.Add("ABC.Z27");
    files.renameError = error;
    DirectoryNames names(files);
    FileRenamer renamer(names);
    EXPECT_EQ(RenameError(renamer, "ABC     .Z27", "ABC     .Z20"), number)
        << static_cast<int>(error);
    EXPECT_EQ(files.Names(), Names{"ABC.Z27"});
  }
}

TEST(RenameFile, ADeviceFailureWhileLookingIsDeviceIoError) {
  MemoryFileSystem files;
  files.Add("ABC.Z27");
  files.detailsError = {"ABC.Z27", FileError::IoError};
  DirectoryNames names(files);
  FileRenamer renamer(names);
  EXPECT_EQ(RenameError(renamer, "ABC     .Z27", "ABC     .Z20"), 57);
}

TEST(RenameFile, OnlyAnOrdinaryFileIsRenamed) {
  for (EntryKind kind : {EntryKind::Directory, EntryKind::Other, EntryKind::Dangling}) {
    MemoryFileSystem files;
    files.Add("abc.z20", kind).Add("DEF.Z20");
    DirectoryNames names(files);
    FileRenamer renamer(names);
    EXPECT_EQ(RenameError(renamer, "ABC     .Z20", "ABC     .Z27"), 53) << static_cast<int>(kind);
    EXPECT_EQ(files.Names(), (Names{"abc.z20", "DEF.Z20"}));
    EXPECT_TRUE(files.renames.empty());
  }
  MemoryFileSystem linked;
  linked.Add("abc.z20", EntryKind::LinkToRegularFile);
  DirectoryNames names(linked);
  FileRenamer renamer(names);
  EXPECT_EQ(RenameError(renamer, "ABC     .Z20", "ABC     .Z27"), 0);
  EXPECT_EQ(linked.Names(), Names{"ABC.Z27"});
}

TEST(RenameFile, AFailureToLookAtTheOldFileIsMappedLikeARefusedRename) {
  const std::pair<FileError, int> cases[] = {
      {FileError::NotFound, 53},    {FileError::PermissionDenied, 70},
      {FileError::IoError, 57},     {FileError::NotReady, 71},
      {FileError::OutOfMemory, 5},  {FileError::TooManyOpen, 5},
      {FileError::NameTooLong, 64}, {FileError::Other, 5},
  };
  for (const auto& [error, number] : cases) {
    MemoryFileSystem files;
    files.Add("ABC.Z27");
    files.detailsError = {"ABC.Z27", error};
    DirectoryNames names(files);
    FileRenamer renamer(names);
    EXPECT_EQ(RenameError(renamer, "ABC     .Z27", "ABC     .Z20"), number)
        << static_cast<int>(error);
    EXPECT_EQ(files.Names(), Names{"ABC.Z27"});
  }
}

TEST(RenameFile, OrdinaryFileExistsInAnyCase) {
  MemoryFileSystem files;
  files.Add("abc.z27").Add("DIR.Z27", EntryKind::Directory).Add("LNK.Z27", EntryKind::Dangling);
  files.Add("ok.z27", EntryKind::LinkToRegularFile);
  DirectoryNames names(files);
  FileRenamer renamer(names);
  EXPECT_TRUE(renamer.OrdinaryFileExists("ABC     .Z27"));
  EXPECT_TRUE(renamer.OrdinaryFileExists("OK      .Z27"));
  EXPECT_FALSE(renamer.OrdinaryFileExists("DIR     .Z27"));
  EXPECT_FALSE(renamer.OrdinaryFileExists("LNK     .Z27"));
  EXPECT_FALSE(renamer.OrdinaryFileExists("XYZ     .Z27"));
  files.detailsError = {"abc.z27", FileError::PermissionDenied};
  try {
    renamer.OrdinaryFileExists("ABC     .Z27");
    ADD_FAILURE() << "no run-time error";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.number, 70);
  }
  EXPECT_TRUE(files.renames.empty());
}

TEST(RenameFile, TheFailureIsPlacedAtTheCaller) {
  MemoryFileSystem files;
  DirectoryNames names(files);
  FileRenamer renamer(names);
  std::source_location here = std::source_location::current();
  try {
    renamer.RenameFile("ABC     .Z27", "ABC     .Z20", here);
    ADD_FAILURE() << "no run-time error";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.number, 53);
    EXPECT_EQ(failure.place, PlaceOf(here));
  }
  EXPECT_EQ(CurrentFailurePlace(), FailurePlace{});
}

}  // namespace
}  // namespace z27
