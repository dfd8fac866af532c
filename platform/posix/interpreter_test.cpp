#include "platform/posix/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace z27::posix {
namespace {

TEST(InterpreterPath, FirstExactComspecOrTheShell) {
  struct Case {
    std::vector<std::string> environment;
    std::string path;
  };
  // An entry has to hold the "=" to match, so a bare "COMSPEC" is passed over, while "COMSPEC="
  // matches and gives an empty path, not the shell.
  const Case cases[] = {
      {{}, "/bin/sh"},
      {{"COMSPEC=D:\\COMMAND.COM"}, "D:\\COMMAND.COM"},
      {{"comspec=/bin/lower"}, "/bin/sh"},
      {{"ComSpec=/bin/mixed"}, "/bin/sh"},
      {{"COMSPECX=/bin/other", "COMSPEC"}, "/bin/sh"},
      {{"COMSPEC=/bin/first", "COMSPEC=/bin/second"}, "/bin/first"},
      {{"HOME=/", "COMSPEC=/opt/my shell"}, "/opt/my shell"},
      {{"COMSPEC="}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(InterpreterPath(c.environment), c.path);
}

TEST(InterpreterArguments, SlashCBecomesDashC) {
  EXPECT_EQ(InterpreterArguments("/bin/sh", "/C GOLF"),
            (std::vector<std::string>{"/bin/sh", "-c", "GOLF"}));
  EXPECT_EQ(InterpreterArguments("/bin/sh", "/C GOLF a  \"b\""),
            (std::vector<std::string>{"/bin/sh", "-c", "GOLF a  \"b\""}));
}

TEST(CommandEnvironment, PathBeginsWithTheCurrentDirectoryAsDot) {
  struct Case {
    std::vector<std::string> environment;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"HOME=/h", "PATH=/usr/bin:/bin", "TERM=xterm"},
       {"HOME=/h", "PATH=.:/usr/bin:/bin", "TERM=xterm"}},
      {{"PATH="}, {"PATH=.:"}},
      {{"HOME=/h"}, {"HOME=/h", "PATH=.:/usr/bin:/bin"}},
      {{"path=/x"}, {"path=/x", "PATH=.:/usr/bin:/bin"}},
      {{"PATH=/a", "PATH=/b"}, {"PATH=.:/a", "PATH=/b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandEnvironment(c.environment, "/usr/bin:/bin"), c.expected);
  }
}

TEST(InterpreterStart, TheInterpreterOfComspecGetsDashCAndThePath) {
  ProcessStart start =
      InterpreterStart("/C GOLF", {"PATH=/usr/bin", "COMSPEC=D:\\COMMAND.COM"}, "/usr/bin:/bin");
  EXPECT_EQ(start.path, "D:\\COMMAND.COM");
  EXPECT_EQ(start.arguments, (std::vector<std::string>{"D:\\COMMAND.COM", "-c", "GOLF"}));
  EXPECT_EQ(start.environment,
            (std::vector<std::string>{"PATH=.:/usr/bin", "COMSPEC=D:\\COMMAND.COM"}));
}

}  // namespace
}  // namespace z27::posix
