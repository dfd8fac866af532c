#include "services/files/directory_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/letter_case.h"
#include "tests/support/memory_file_system.h"

namespace z27 {
namespace {

using Names = std::vector<std::string>;

MemoryFileSystem Directory(const Names& names) {
  MemoryFileSystem files;
  for (const std::string& name : names) files.Add(name);
  return files;
}

// Reads a whole pass, as the directory search does.
void Pass(FileSystem& files) {
  std::unique_ptr<DirectoryStream> stream;
  ASSERT_EQ(files.OpenCurrentDirectory(stream), FileError::None);
  std::string name;
  KindHint hint;
  while (stream->Next(name, hint) == FileError::None) {
  }
}

Names Lookup(DirectoryNames& names, const std::string& name) {
  Names found;
  EXPECT_EQ(names.NamesIgnoringCase(name, found), FileError::None) << name;
  return found;
}

// Every file of the name once, by the listed spelling, upper case first: on a file
// system that keeps case twins apart and on one that looks names up without regard to
// case, with or without a remembered pass, with or without a stamp of the directory.
TEST(NamesIgnoringCase, EachFileOnceByItsListedSpelling) {
  struct Case {
    Names directory;
    bool foldsCase;
    std::string name;
    Names found;
  } cases[] = {
      {{"abc.z20", "x.z20", "ABC.Z20", "Abc.Z20"},
       false,
       "abc.Z20",
       {"ABC.Z20", "abc.z20", "Abc.Z20"}},
      {{"abc.z20", "x.z20", "ABC.Z20", "Abc.Z20"}, false, "X.Z20", {"x.z20"}},
      {{"abc.z20", "x.z20", "ABC.Z20", "Abc.Z20"}, false, "ABC.Z27", {}},
      {{"ABC.Z20", "x.z20"}, false, "abc.z20", {"ABC.Z20"}},
      {{"abc.z20", "x.z20"}, true, "ABC.Z20", {"abc.z20"}},
      {{"Abc.Z20", "x.z20"}, true, "abc.z20", {"Abc.Z20"}},
      {{"ABC.Z20", "x.z20"}, true, "abc.z20", {"ABC.Z20"}},
      {{"123.456", "x.z20"}, true, "123.456", {"123.456"}},
      {{"ABC.Z20", "x.z20"}, true, "ABC.Z27", {}},
      {{"a-rather-long-name.z20"}, true, "A-RATHER-LONG-NAME.Z20", {"a-rather-long-name.z20"}},
  };
  for (const Case& c : cases) {
    for (bool remembered : {false, true}) {
      for (bool identityPerSpelling : {false, true}) {
        for (bool stampless : {false, true}) {
          MemoryFileSystem files = Directory(c.directory);
          files.foldsCase = c.foldsCase;
          files.identityPerSpelling = identityPerSpelling;
          files.stampless = stampless;
          DirectoryNames names(files);
          if (remembered) Pass(names);
          EXPECT_EQ(Lookup(names, c.name), c.found)
              << c.name << " in " << c.directory[0] << (remembered ? ", remembered" : "")
              << (identityPerSpelling ? ", an identity per spelling" : "")
              << (stampless ? ", no stamp" : "");
        }
      }
    }
  }
}

// After a whole pass, lookups of short names read no directory, and the program's own
// renames keep it so; a change by anyone else, or a name too long to be remembered,
// sends the lookup to the directory.
TEST(NamesIgnoringCase, AWholePassIsRememberedWhileNothingElseChangesTheDirectory) {
  MemoryFileSystem files = Directory({"abc.z27", "ABC.Z20", "Abc.z20", "DEF.Z20"});
  DirectoryNames names(files);
  Pass(names);
  int opened = files.opened;
  EXPECT_EQ(Lookup(names, "ABC.Z27"), Names{"abc.z27"});
  EXPECT_EQ(Lookup(names, "DEF.Z20"), Names{"DEF.Z20"});
  EXPECT_EQ(names.RenameNoReplace("abc.z27", "ABC.Z26"), FileError::None);
  EXPECT_EQ(names.RenameNoReplace("DEF.Z20", "def.z27"), FileError::None);
  EXPECT_EQ(Lookup(names, "ABC.Z27"), Names{});
  EXPECT_EQ(Lookup(names, "abc.z26"), Names{"ABC.Z26"});
  EXPECT_EQ(Lookup(names, "abc.z20"), (Names{"ABC.Z20", "Abc.z20"}));
  EXPECT_EQ(Lookup(names, "DEF.Z20"), Names{});
  EXPECT_EQ(Lookup(names, "DEF.Z27"), Names{"def.z27"});
  EXPECT_EQ(files.opened, opened) << "no lookup read the directory";

  files.Add("xyz.z20");  // as another process would
  EXPECT_EQ(Lookup(names, "XYZ.Z20"), Names{"xyz.z20"});
  EXPECT_EQ(files.opened, opened + 1);
  EXPECT_EQ(Lookup(names, "XYZ.Z20"), Names{"xyz.z20"});
  EXPECT_EQ(files.opened, opened + 1) << "the pass of the lookup is remembered";
  EXPECT_EQ(Lookup(names, "ABCDEFGHI.Z20"), Names{});
  EXPECT_EQ(files.opened, opened + 2);
}

// On a file system that ignores case, an old spelling may go on finding a renamed file
// for a while: the listing, not that lookup, says which names exist.
TEST(NamesIgnoringCase, AnOldSpellingThatStillFindsARenamedFileFindsNothing) {
  for (bool remembered : {false, true}) {
    MemoryFileSystem files = Directory({"Crs1.Z27", "XYZ.Z20"});
    files.foldsCase = true;
    files.staleSpellings = true;
    DirectoryNames names(files);
    if (remembered) Pass(names);
    EXPECT_EQ(Lookup(names, "CRS1.Z27"), Names{"Crs1.Z27"});
    EXPECT_EQ(Lookup(names, "XYZ.Z20"), Names{"XYZ.Z20"});
    EXPECT_EQ(names.RenameNoReplace("Crs1.Z27", "CRS1.Z20"), FileError::None);
    EXPECT_EQ(names.RenameNoReplace("XYZ.Z20", "xyz.z27"), FileError::None);
    EXPECT_EQ(Lookup(names, "CRS1.Z27"), Names{}) << remembered;
    EXPECT_EQ(Lookup(names, "CRS1.Z20"), Names{"CRS1.Z20"}) << remembered;
    EXPECT_EQ(Lookup(names, "XYZ.Z27"), Names{"xyz.z27"}) << remembered;

    DirectoryNames nextRun(files);
    EXPECT_EQ(Lookup(nextRun, "CRS1.Z27"), Names{}) << remembered;
    EXPECT_EQ(Lookup(nextRun, "XYZ.Z20"), Names{}) << remembered;
  }
}

// Every name with a lower-case letter is remembered, wherever the letter stands, and no
// other byte counts as one (the neighbours of a and z, bytes above 7Fh).
TEST(NamesIgnoringCase, ALowerCaseLetterAnywhereInANameIsSeen) {
  for (size_t length = 1; length <= 16; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (char letter : {'a', 'q', 'z'}) {
        std::string name(length, '_');
        name[0] = '`';
        if (length > 1) name[1] = '{';
        if (length > 2) name[2] = '\xE1';
        name[at] = letter;
        MemoryFileSystem files = Directory({name});
        DirectoryNames names(files);
        Pass(names);
        EXPECT_EQ(Lookup(names, UpperCase(name)), Names{name}) << length << " " << at;
      }
    }
  }
}

TEST(NamesIgnoringCase, AFailureToReadTheDirectoryIsItsError) {
  MemoryFileSystem unreadable = Directory({"abc.z20"});
  unreadable.openError = FileError::PermissionDenied;
  DirectoryNames first(unreadable);
  Names found{"stale"};
  EXPECT_EQ(first.NamesIgnoringCase("ABC.Z20", found), FileError::PermissionDenied);
  EXPECT_TRUE(found.empty());

  MemoryFileSystem failing = Directory({"abc.z20", "abc.Z20", "x.z20"});
  failing.ioErrorAfter = 2;
  DirectoryNames second(failing);
  EXPECT_EQ(second.NamesIgnoringCase("ABC.Z20", found), FileError::IoError);
  EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace z27
