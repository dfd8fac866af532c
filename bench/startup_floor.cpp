// The floor: the least a course selector must do before its menu is visible (raw mode,
// setupterm and the capability strings, the window size, the game check and the course
// collection in two passes over the directory, a sort, the frame built from the names,
// one write), then it waits for a key. Not a course selector: no 8.3 rules, no renames,
// no signals. bench/startup.py builds it statically and measures Z27 beside it:
//   g++ -O2 -static -o startup_floor startup_floor.cpp -ltinfo
#include <dirent.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#undef columns
#undef lines
static bool Match(const char* name, bool golf) {
  size_t n = strlen(name);
  if (golf) return strncasecmp(name, "GOLF", 4) == 0 && (name[4] == 0 || name[4] == '.');
  const char* dot = strrchr(name, '.');
  return dot && (strlen(dot) == 3 || strlen(dot) == 4) && (dot[1] == 'Z' || dot[1] == 'z') &&
         dot[2] == '2' && n <= 12;
}
int main() {
  termios saved, raw;
  tcgetattr(0, &saved);
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  int st;
  setupterm(nullptr, 1, &st);
  std::string clear = tigetstr((char*)"clear"), cup = tigetstr((char*)"cup"),
              cuf = tigetstr((char*)"cuf");
  for (const char* c : {"home", "cr", "cuf1", "cub1", "cub", "cud1", "cud", "cuu1", "cuu", "el",
                        "ech", "csr", "ind", "indn", "civis", "cnorm", "sgr0", "bel"})
    tigetstr((char*)c);
  winsize ws{};
  ioctl(1, TIOCGWINSZ, &ws);
  std::vector<std::string> names;
#ifndef ONE_PASS
  {
    DIR* d = opendir(".");
    while (dirent* e = readdir(d))
      if (Match(e->d_name, true)) break;
    closedir(d);
  }
  {
    DIR* d = opendir(".");
    while (dirent* e = readdir(d))
      if (Match(e->d_name, false) && names.size() < 100) names.push_back(e->d_name);
    closedir(d);
  }
#else
  {
    bool golf = false;
    DIR* d = opendir(".");
    while (dirent* e = readdir(d)) {
      if (!golf && Match(e->d_name, true)) golf = true;
      if (Match(e->d_name, false) && names.size() < 100) names.push_back(e->d_name);
    }
    closedir(d);
  }
#endif
  std::sort(names.begin(), names.end());
  // The screen rows as text, as the menu shows them after its two scrolls.
  std::vector<std::string> rows;
  rows.push_back(std::string(23, ' ') + "Menu of available ZAVO-27 Golf Courses");
  rows.push_back("    " + std::string(76, '~'));
  for (size_t i = 0; i < names.size(); i += 5) {
    std::string row;
    for (size_t k = i; k < i + 5 && k < names.size(); ++k) {
      char cell[32];
      std::string base = names[k].substr(0, names[k].find('.'));
      snprintf(cell, sizeof cell, "  %3zu - %-8s  ", k + 1, base.c_str());
      row += std::string(cell).substr(0, 16);
    }
    rows.push_back(row);
  }
  rows.push_back("");
  rows.push_back("      Enter the number of the course you wish to play => ");
  std::string out = "\x1b[2J";
  out += tparm((char*)cup.c_str(), 0, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string& t = rows[r];
    size_t end = t.find_last_not_of(' ');
    if (r > 0) out += "\r\n";
    if (end == std::string::npos) continue;
    size_t c = 0;
    while (c <= end) {
      size_t gap = 0;
      while (t[c + gap] == ' ') ++gap;
      if (gap > 3) {
        out += tparm((char*)cuf.c_str(), (int)gap);
        c += gap;
        continue;
      }
      out.append(t, c, gap + 1);
      c += gap + 1;
    }
  }
  write(1, out.data(), out.size());
  char k;
  read(0, &k, 1);
  tcsetattr(0, TCSANOW, &saved);
}
