#include "platform/posix/posix_system.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "platform/posix/terminal_guard.h"

namespace z27::posix {
namespace {

// The sizes, inode numbers and times of files, and the clock's seconds, in 64 bits on
// every system, 32-bit ones too: with fewer, stat and readdir fail with EOVERFLOW for a
// file of 2 GiB or more, an inode number above 2^32 (XFS, shares of a NAS) or a time
// after 2038.
TEST(PosixTypesTest, FileSizesInodesAndTimesHave64Bits) {
  EXPECT_EQ(sizeof(off_t), 8u);
  EXPECT_EQ(sizeof(ino_t), 8u);
  EXPECT_EQ(sizeof(time_t), 8u);
}

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (read >= 0) close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  // Everything until the write end is closed everywhere.
  std::string ReadAll() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    // The member `read` hides the system call, hence the `::`. The loop ends at 0, once no process
    // holds the write end, or on an error.
    while ((n = ::read(read, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }
  bool Readable() {
    pollfd p{read, POLLIN, 0};
    // A zero timeout makes this a look without waiting. A closed write end counts as readable too,
    // so ask while it is still open.
    return poll(&p, 1, 0) > 0;
  }
};

// Runs `body` in a child process; `meanwhile` runs in this one before the wait. Gives
// the child's wait status.
int InChild(const std::function<void()>& body, const std::function<void()>& meanwhile = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    // Without this the child would return into the test runner and go on with the remaining tests.
    _exit(0);
  }
  // Must come before waitpid: a child blocked on a full pipe ends only if this process drains it.
  if (meanwhile) meanwhile();
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(StandardOutputSink, QueuesUntilFlush) {
  Pipe out;
  StandardOutputSink sink(out.write);
  sink.Write("Enter the number");
  sink.Write("\n");
  EXPECT_FALSE(out.Readable());
  sink.Flush();
  out.CloseWrite();
  EXPECT_EQ(out.ReadAll(), "Enter the number\n");
}

TEST(StandardOutputSink, LargeOutputArrivesWholeThroughShortWrites) {
  Pipe out;
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + "\n";
  std::string received;
  int status = InChild(
      [&] {
        out.CloseRead();
        StandardOutputSink sink(out.write);
        // The 66th piece brings the queue to 66000 bytes, past the limit of 65536, so Write itself
        // flushes several times before the last Flush.
        for (size_t i = 0; i < text.size(); i += 1000) sink.Write(text.substr(i, 1000));
        sink.Flush();
      },
      [&] {
        out.CloseWrite();
        received = out.ReadAll();
      });
  EXPECT_EQ(received, text);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(StandardOutputSink, ClosedPipeIsIgnoredAndTheRunGoesOn) {
  Pipe out;
  out.CloseRead();
  int status = InChild([&] {
    InstallSignalHandlers();  // as the program does at start: SIGPIPE ignored
    StandardOutputSink sink(out.write);
    sink.Write(std::string(100000, 'x'));  // written out at the queue limit already
    sink.Write("more");
    sink.Flush();
    // InChild would end with 0, so 3 proves that this line was reached.
    _exit(3);  // reached: no SIGPIPE ended the process
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(StandardInputBytes, ReadsOneByteAtATimeAndLeavesTheRest) {
  Pipe in;
  ASSERT_EQ(write(in.write, "12\nfor the game", 15), 15);
  in.CloseWrite();
  StandardInputBytes bytes(in.read);
  EXPECT_EQ(bytes.ReadByte(), '1');
  EXPECT_EQ(bytes.ReadByte(), '2');
  EXPECT_EQ(bytes.ReadByte(), '\n');
  char rest[32];
  // Reads the descriptor directly: had ReadByte read ahead, the start of this text would be
  // missing.
  ssize_t n = read(in.read, rest, sizeof rest);
  EXPECT_EQ(std::string(rest, static_cast<size_t>(n > 0 ? n : 0)), "for the game");
  EXPECT_EQ(bytes.ReadByte(), std::nullopt);  // the end of the input
}

// The LF after an answer's CR is taken when it is the next byte and there already: in
// a file, in a pipe, in a socket. Any other byte stays for the game, and nothing waits.
TEST(StandardInputBytes, TakesOnlyALineFeedThatIsThereAlready) {
  struct Case {
    std::string waiting;
    bool taken;
    std::optional<uint8_t> next;
  } cases[] = {
      {"\nGAME", true, 'G'},
      {"GAME", false, 'G'},
      {"\r\n", false, '\r'},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting);
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    int fd = fileno(file);
    ASSERT_EQ(write(fd, ("1\r" + c.waiting).data(), c.waiting.size() + 2),
              static_cast<ssize_t>(c.waiting.size() + 2));
    lseek(fd, 2, SEEK_SET);
    StandardInputBytes fromFile(fd);
    EXPECT_EQ(fromFile.TakeWaitingLineFeed(), c.taken);
    EXPECT_EQ(fromFile.ReadByte(), c.next);
    fclose(file);

    Pipe in;
    ASSERT_EQ(write(in.write, c.waiting.data(), c.waiting.size()),
              static_cast<ssize_t>(c.waiting.size()));
    StandardInputBytes fromPipe(in.read);
    EXPECT_EQ(fromPipe.TakeWaitingLineFeed(), c.taken);  // an empty pipe: no wait
    in.CloseWrite();
    EXPECT_EQ(fromPipe.ReadByte(), c.next);

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(write(pair[1], c.waiting.data(), c.waiting.size()),
              static_cast<ssize_t>(c.waiting.size()));
    StandardInputBytes fromSocket(pair[0]);
    EXPECT_EQ(fromSocket.TakeWaitingLineFeed(), c.taken);
    close(pair[1]);
    EXPECT_EQ(fromSocket.ReadByte(), c.next);
    close(pair[0]);
  }
}

TEST(StandardInputBytes, ClosedInputHasEnded) {
  StandardInputBytes bytes(-1);
  EXPECT_EQ(bytes.ReadByte(), std::nullopt);
}

// What is still queued when the sink goes away (the program's entry returns) is written.
TEST(StandardOutputSink, WritesWhatIsQueuedWhenItGoesAway) {
  Pipe out;
  {
    StandardOutputSink sink(out.write);
    sink.Write("\nFile not found\n");
    EXPECT_FALSE(out.Readable());
  }
  out.CloseWrite();
  EXPECT_EQ(out.ReadAll(), "\nFile not found\n");
}

}  // namespace
}  // namespace z27::posix
