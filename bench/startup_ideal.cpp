// The least a course selector can do on a terminal before its menu is shown: raw mode,
// one write of a frame prepared beforehand (the file named by its argument), then it
// waits for a key and puts the mode back. bench/startup.py measures the program beside
// it, with the frame the program itself drew.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char frame[1 << 16];
  ssize_t size = 0;
  if (argc > 1) {
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 1;
    size = read(fd, frame, sizeof frame);
    close(fd);
  }
  termios saved{};
  bool known = tcgetattr(0, &saved) == 0;
  if (known) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  if (size > 0 && write(1, frame, static_cast<size_t>(size)) != size) return 1;
  char key = 0;
  if (read(0, &key, 1) < 0) return 1;
  if (known) tcsetattr(0, TCSANOW, &saved);
  return 0;
}
