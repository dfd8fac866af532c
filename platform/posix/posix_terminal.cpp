#include "platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

// ncurses' terminfo layer; its macros (columns, lines, ...) must not leak into our names.
#include <term.h>
#undef columns
#undef lines

#include "platform/posix/pc_charset.h"
#include "platform/posix/terminal_guard.h"

namespace z27::posix {

// --- The size of the screen model ---------------------------------------------------

std::optional<ModelSize> ModelSizeFor(TerminalSize size) {
  if (size.columns < 40 || size.rows < 4) return std::nullopt;
  return ModelSize{size.columns >= 80 ? 80 : 40, std::min(size.rows, 255)};
}

bool UseUserLocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// --- The device -----------------------------------------------------------------------

struct PosixTerminal::Mode {
  termios mode{};
  bool known = false;
};

namespace {

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The time left until deadline (negative deadline: no limit).
int Remaining(long long deadline) {
  if (deadline < 0) return -1;
  return static_cast<int>(std::max(0LL, deadline - NowMs()));
}

}  // namespace

PosixTerminal::PosixTerminal(int inputFd, int outputFd, int ownedFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      ownedFd_(ownedFd),
      startMode_(std::make_unique<Mode>()) {
  startMode_->known = tcgetattr(outputFd_, &startMode_->mode) == 0;
}

PosixTerminal::~PosixTerminal() {
  if (raw_) LeaveRawMode();
  if (ownedFd_ >= 0) {
    close(ownedFd_);
    if (guarded_) GuardTerminal(-1);
  }
}

bool PosixTerminal::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(outputFd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{outputFd_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

TerminalSize PosixTerminal::Size() {
  winsize size{};
  if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return TerminalSize{};
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

bool PosixTerminal::TakeResized() { return TakeWindowResized(); }

int PosixTerminal::ReadByte(int timeoutMs) {
  if (!kept_.empty()) {
    int byte = kept_.front();
    kept_.pop_front();
    return byte;
  }
  return ReadFromDevice(timeoutMs);
}

int PosixTerminal::ReadFromDevice(int timeoutMs) {
  long long deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  for (;;) {
    pollfd p{inputFd_, POLLIN, 0};
    int ready = poll(&p, 1, Remaining(deadline));
    if (ready < 0 && errno == EINTR) {
      // A resize while the program waits for a key without limit: let it draw again.
      if (deadline < 0) return kTimedOut;
      continue;
    }
    if (ready < 0) return kGone;
    if (ready == 0) return kTimedOut;
    if (p.revents & POLLNVAL) return kGone;
    unsigned char byte = 0;
    ssize_t n = read(inputFd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return kGone;  // end of input, EIO after a hang-up, or another read error
  }
}

void PosixTerminal::EnterRawMode() {
  if (!startMode_->known) return;
  termios raw = startMode_->mode;
  // No break or parity handling, no CR/LF translation, no flow control keys.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // The renderer's bytes go out as they are: a line feed only moves down.
  raw.c_oflag &= ~OPOST;
  // No echo, no line editing, no signal keys: Ctrl-C is a key of the answer input.
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  while (tcsetattr(outputFd_, TCSADRAIN, &raw) != 0 && errno == EINTR) {
  }
  raw_ = true;
}

void PosixTerminal::LeaveRawMode() {
  if (!startMode_->known) return;
  while (tcsetattr(outputFd_, TCSADRAIN, &startMode_->mode) != 0 && errno == EINTR) {
  }
  raw_ = false;
}

namespace {

// Reads the answer to CSI 6n, ESC [ row ; column R, from bytes fed one at a time.
class PositionAnswer {
 public:
  enum Step { Taken, Rejected, Complete };
  // Rejected: the bytes taken so far (Pending()) and this one are no part of an answer.
  Step Feed(unsigned char byte) {
    if (Accepts(byte)) {
      pending_.push_back(static_cast<char>(byte));
      return byte == 'R' ? Complete : Taken;
    }
    return Rejected;
  }
  const std::string& Pending() const { return pending_; }
  void Reset() { pending_.clear(); }
  TerminalPosition Position() const {
    int row = 0, column = 0;
    std::sscanf(pending_.c_str(), "\x1b[%d;%dR", &row, &column);
    return TerminalPosition{row, column};
  }

 private:
  bool Accepts(unsigned char byte) const {
    size_t n = pending_.size();
    if (n == 0) return byte == 0x1b;
    if (n == 1) return byte == '[';
    bool digit = byte >= '0' && byte <= '9';
    bool afterDigit = pending_.back() >= '0' && pending_.back() <= '9';
    bool semicolonSeen = pending_.find(';') != std::string::npos;
    if (digit) return n < 12;
    if (byte == ';') return afterDigit && !semicolonSeen;
    if (byte == 'R') return afterDigit && semicolonSeen;
    return false;
  }
  std::string pending_;
};

}  // namespace

std::optional<TerminalPosition> PosixTerminal::QueryCursorPosition(int timeoutMs) {
  if (!Write("\x1b[6n")) return std::nullopt;
  long long deadline = NowMs() + std::max(0, timeoutMs);
  PositionAnswer answer;
  for (;;) {
    int byte = ReadFromDevice(Remaining(deadline));
    if (byte < 0) break;
    auto step = answer.Feed(static_cast<unsigned char>(byte));
    if (step == PositionAnswer::Complete) return answer.Position();
    if (step == PositionAnswer::Rejected) {
      // A typed key, not the answer: kept, in order, for the answer input.
      for (char c : answer.Pending()) kept_.push_back(static_cast<unsigned char>(c));
      answer.Reset();
      if (answer.Feed(static_cast<unsigned char>(byte)) == PositionAnswer::Rejected) {
        kept_.push_back(static_cast<unsigned char>(byte));
      }
    }
  }
  for (char c : answer.Pending()) kept_.push_back(static_cast<unsigned char>(c));
  return std::nullopt;
}

std::unique_ptr<PosixTerminal> OpenProgramTerminal() {
  bool inputIsTerminal = isatty(STDIN_FILENO);
  bool outputIsTerminal = isatty(STDOUT_FILENO);
  if (!inputIsTerminal && !outputIsTerminal) return nullptr;
  std::unique_ptr<PosixTerminal> terminal;
  if (inputIsTerminal && outputIsTerminal) {
    terminal = std::make_unique<PosixTerminal>(STDIN_FILENO, STDOUT_FILENO, -1);
  } else {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      terminal = std::make_unique<PosixTerminal>(fd, fd, fd);
    } else {
      // No controlling terminal to open: the one terminal there is serves both ways.
      int only = inputIsTerminal ? STDIN_FILENO : STDOUT_FILENO;
      terminal = std::make_unique<PosixTerminal>(only, only, -1);
    }
  }
  GuardTerminal(terminal->OutputFd());
  terminal->guarded_ = true;
  return terminal;
}

// --- The description -------------------------------------------------------------------

namespace {

// The capability's string without its padding ("$<5>", "$<100/>"), empty when the
// terminal has none.
std::string StringCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && std::strchr("0123456789.*/", *end) != nullptr) ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

bool FlagCapability(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

std::string WithParameters(const std::string& capability, long a, long b = 0) {
  if (capability.empty()) return {};
  std::string copy = capability;
  const char* out = tparm(copy.data(), a, b, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out == nullptr ? std::string() : std::string(out);
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string GlyphOf(uint8_t code, bool utf8) {
  if (code == 0 || code == ' ') return " ";
  if (utf8) return Utf8(PcCodeToUnicode(code));
  if (code > ' ' && code < 0x7F) return std::string(1, static_cast<char>(code));
  return "?";
}

}  // namespace

std::unique_ptr<TerminfoDescription> TerminfoDescription::Load(const char* name, int fd,
                                                               bool utf8) {
  int status = 0;
  if (setupterm(const_cast<char*>(name), fd, &status) != 0) return nullptr;
  std::unique_ptr<TerminfoDescription> d(new TerminfoDescription());
  d->term_ = cur_term;
  d->clear_ = StringCapability("clear");
  d->cup_ = StringCapability("cup");
  d->home_ = StringCapability("home");
  d->cr_ = StringCapability("cr");
  d->cuf1_ = StringCapability("cuf1");
  d->cuf_ = StringCapability("cuf");
  d->cub1_ = StringCapability("cub1");
  d->cub_ = StringCapability("cub");
  d->cud1_ = StringCapability("cud1");
  d->cud_ = StringCapability("cud");
  d->cuu1_ = StringCapability("cuu1");
  d->cuu_ = StringCapability("cuu");
  d->el_ = StringCapability("el");
  d->ech_ = StringCapability("ech");
  d->csr_ = StringCapability("csr");
  d->ind_ = StringCapability("ind");
  d->indn_ = StringCapability("indn");
  d->civis_ = StringCapability("civis");
  d->cnorm_ = StringCapability("cnorm");
  d->ss_ = StringCapability("Ss");
  d->se_ = StringCapability("Se");
  d->sgr0_ = StringCapability("sgr0");
  d->bel_ = StringCapability("bel");
  d->am_ = FlagCapability("am");
  d->xenl_ = FlagCapability("xenl");
  for (int code = 0; code < 256; ++code) {
    d->glyphs_[static_cast<size_t>(code)] = GlyphOf(static_cast<uint8_t>(code), utf8);
  }
  return d;
}

TerminfoDescription::~TerminfoDescription() { del_curterm(static_cast<TERMINAL*>(term_)); }

std::string TerminfoDescription::Step(const std::string& one, const std::string& many, int n) {
  std::string parameterised = WithParameters(many, n);
  if (n == 1 && !one.empty() && (parameterised.empty() || one.size() <= parameterised.size())) {
    return one;
  }
  if (!parameterised.empty()) return parameterised;
  std::string repeated;
  for (int i = 0; i < n && !one.empty(); ++i) repeated += one;
  return repeated;
}

std::string TerminfoDescription::CursorAddress(int row, int column) const {
  return WithParameters(cup_, row - 1, column - 1);
}

std::string TerminfoDescription::CursorRight(int n) const { return Step(cuf1_, cuf_, n); }
std::string TerminfoDescription::CursorLeft(int n) const { return Step(cub1_, cub_, n); }
std::string TerminfoDescription::CursorDown(int n) const { return Step(cud1_, cud_, n); }
std::string TerminfoDescription::CursorUp(int n) const { return Step(cuu1_, cuu_, n); }

std::string TerminfoDescription::EraseCharacters(int n) const { return WithParameters(ech_, n); }

std::string TerminfoDescription::ScrollRegion(int top, int bottom) const {
  return WithParameters(csr_, top - 1, bottom - 1);
}

std::string TerminfoDescription::ScrollForward(int n) const { return WithParameters(indn_, n); }

std::string TerminfoDescription::CursorShapeString(CursorShape shape) const {
  switch (shape) {
    case CursorShape::Underline:
      return ss_.empty() ? std::string() : WithParameters(ss_, 4);
    case CursorShape::Block:
      return ss_.empty() ? std::string() : WithParameters(ss_, 2);
    case CursorShape::StartUp:
      return ss_.empty() ? std::string() : se_;
  }
  return {};
}

std::string TerminfoDescription::KeyString(std::string_view name) const {
  TERMINAL* previous = set_curterm(static_cast<TERMINAL*>(term_));
  std::string value = StringCapability(std::string(name).c_str());
  set_curterm(previous);
  return value;
}

std::string TerminfoDescription::RestoreBytes() const {
  return cnorm_ + CursorShapeString(CursorShape::StartUp) + sgr0_;
}

}  // namespace z27::posix
