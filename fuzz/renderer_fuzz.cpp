// Any changes of the screen model, shown through the renderer on any terminal, also one
// that lacks capabilities (no cursor left or right, no scroll region, no erasing, am
// without xenl, ...), leave the terminal showing exactly the model: every known cell
// that fits on the terminal with its glyph, the cursor where the model's is and shown
// when the model's is, in its shape, every bell rung, and nothing beyond the model
// changed except by a clear or moved by a scroll of the region. That holds also after
// a write that failed half-way, a command that wrote on the terminal, and a change of
// the terminal's size. The terminal is the small terminal model of the renderer's
// tests; it must understand every byte the renderer sends.
//
// The first input byte picks the description (low four bits: the full one or one of
// the reductions; bits 4 and 5: glyphs in UTF-8 or ASCII, cursor shapes or none), the
// second the sizes of the model and of the terminal. The rest are changes, one byte
// each and the bytes they take: bits 0 to 2 the change, bit 3 a Present after it, bits
// 4 to 7 its parameter. A Present ends every input.
//
// What is the same for every input is built once: the descriptions and their glyphs, a
// renderer for each description that has presented nothing yet, and the terminals of
// each size as they stand before the program. Each input works on copies of them and
// on a new screen (the terminals and screens put back into storage kept from earlier
// inputs), so nothing one input did reaches the next and every fault reproduces from
// its input alone.
//
// Code under test: platform/posix/renderer.cpp
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/renderer.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "tests/support/fake_description.h"
#include "tests/support/reduced_description.h"
#include "tests/support/terminal_model.h"

// A run allocates and frees many small strings and grids; a quarantine of freed memory
// of 16 MB still holds that of many runs for the use-after-free checks, and keeps the
// allocator from touching new pages all the time, as the 256 MB one does.
//
// No check for the use of a returned function's stack frame: it gives every call of a
// function with a local whose address is taken a frame of its own on the heap, which
// slows the target much. The renderer hands out references only into its own tables
// and buffers, which lie on the heap, where a use after their end is still caught, and
// the compiler rejects a return of a local's address (-Werror).
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16:detect_stack_use_after_return=0";
}

namespace {

// Says what does not hold, for whoever reads the crash, and stops. `what` gives the
// words; it is called only then.
template <typename What>
void Require(bool condition, What what) {
  if (condition) return;
  std::fprintf(stderr, "renderer_fuzz: %s\n", std::string(what()).c_str());
  std::abort();
}

// The full descriptions: UTF-8 or ASCII glyphs, with or without cursor shapes.
const z27::FakeDescription& Full(int variant) {
  static const std::array<z27::FakeDescription, 4> full = [] {
    std::array<z27::FakeDescription, 4> descriptions;
    for (size_t i = 0; i < 4; ++i) {
      descriptions[i].utf8 = (i & 1) == 0;
      descriptions[i].hasShapes = (i & 2) == 0;
      descriptions[i].SetGlyphs();
    }
    return descriptions;
  }();
  return full[static_cast<size_t>(variant)];
}

const z27::TerminalDescription& DescriptionFor(uint8_t setup) {
  const std::vector<z27::Reduction>& reductions = z27::TerminalReductions();
  static const std::vector<std::unique_ptr<z27::ReducedDescription>> reduced = [&] {
    std::vector<std::unique_ptr<z27::ReducedDescription>> all;
    for (int variant = 0; variant < 4; ++variant) {
      for (const z27::Reduction& reduction : reductions) {
        all.push_back(std::make_unique<z27::ReducedDescription>(Full(variant), reduction.without));
      }
    }
    return all;
  }();
  int variant = (setup >> 4) & 3;
  size_t which = (setup & 15) % (reductions.size() + 1);
  if (which == 0) return Full(variant);
  return *reduced[static_cast<size_t>(variant) * reductions.size() + which - 1];
}

struct Sizes {
  int width, height;  // the model
  int rows, columns;  // the terminal
};

// Small models, so that a run takes many frames: every Present and every check looks at
// every cell. The renderer's choices depend on the lengths of rows and moves and on the
// edges of the screen, not on its size as such: ten rows or ten columns already give
// two-digit parameters. The 80 x 25 screen is the unit tests'.
Sizes SizesFor(uint8_t setup) {
  static constexpr std::array<std::array<int, 2>, 16> kModels = {{{40, 4},
                                                                  {3, 10},
                                                                  {10, 2},
                                                                  {12, 3},
                                                                  {16, 2},
                                                                  {10, 3},
                                                                  {5, 6},
                                                                  {20, 2},
                                                                  {4, 12},
                                                                  {11, 3},
                                                                  {13, 2},
                                                                  {7, 4},
                                                                  {2, 11},
                                                                  {14, 2},
                                                                  {9, 4},
                                                                  {24, 2}}};
  const auto& model = kModels[static_cast<size_t>((setup & 3) | ((setup >> 1) & 12))];
  bool larger = (setup & 4) != 0;
  return Sizes{model[0], model[1], model[1] + (larger ? 3 : 0), model[0] + (larger ? 5 : 0)};
}

// The device of every run. It keeps the bytes of the last write, in a buffer kept from
// one run to the next, and counts the writes. When asked, its next write fails after
// the terminal took a part of the frame: the bytes before its n-th control sequence
// (all of it when it has fewer).
class Device : public z27::TerminalDevice {
 public:
  bool Write(std::string_view bytes) override {
    ++writes;
    if (failNext < 0) {
      last.assign(bytes);
      return true;
    }
    size_t cut = 0;
    for (int seen = 0; cut < bytes.size(); ++cut) {
      if (bytes[cut] == '\x1b' && seen++ == failNext) break;
    }
    last.assign(bytes.substr(0, cut));
    failNext = -1;
    failed = true;
    return false;
  }
  z27::TerminalSize Size() override { return size; }
  bool TakeResized() override { return std::exchange(resized, false); }
  bool TakeResumed() override { return false; }
  int ReadByte(int) override { return kGone; }

  // As new, but for the buffer.
  void Start(z27::TerminalSize startSize) {
    size = startSize;
    resized = false;
    writes = 0;
    failNext = -1;
    failed = false;
  }

  z27::TerminalSize size;
  bool resized = false;
  int writes = 0;  // since the last Present was checked
  std::string last;
  int failNext = -1;
  bool failed = false;
};

std::string Text(const z27::Glyph& glyph) { return std::string(glyph.view()); }

// The first of the `count` cells of a terminal row, from `shown` on, that does not show
// the glyph (by code, in `glyphs`) of the model's cell beside it, from `cells` on;
// unknown cells are passed over. `count` when there is none. The check goes over every
// cell after every frame, so this loop, which stays within the row of the terminal and
// of the model that it is given, goes without the sanitizers' check of each read.
[[clang::no_sanitize("address", "undefined")]] int FirstWrongCell(const z27::Glyph* shown,
                                                                  const z27::Cell* cells,
                                                                  const z27::Glyph* glyphs,
                                                                  int count) {
  for (int i = 0; i < count; ++i) {
    if (cells[i].code == z27::kUnknownCell.code &&
        cells[i].attribute == z27::kUnknownCell.attribute) {
      continue;
    }
    // The bytes of a glyph, its unused ones 0, as one number, as Glyph compares them.
    uint32_t is, should;
    std::memcpy(&is, &shown[i], sizeof is);
    std::memcpy(&should, &glyphs[cells[i].code], sizeof should);
    if (is != should) return i;
  }
  return count;
}

int ShapeParameter(z27::CursorShape shape) {
  switch (shape) {
    case z27::CursorShape::Underline:
      return 4;
    case z27::CursorShape::Block:
      return 2;
    default:
      return 0;
  }
}

// The one device of every run: each run starts it as new.
Device& TheDevice() {
  static Device device;
  return device;
}

// What a description gives every run, worked out once per description (they live as
// long as the program): a renderer of it that has presented nothing yet, on
// TheDevice(); its glyphs by code, as the terminal model keeps them; its clear string;
// whether it has cursor shapes.
struct Prepared {
  explicit Prepared(const z27::TerminalDescription& description)
      : renderer(TheDevice(), description),
        clearScreen(description.ClearScreen()),
        hasShapes(!description.CursorShapeString(z27::CursorShape::Block).empty()) {
    for (int code = 0; code < 256; ++code) {
      glyphs[static_cast<size_t>(code)] = description.Glyph(static_cast<uint8_t>(code));
    }
  }
  const z27::posix::Renderer renderer;
  std::array<z27::Glyph, 256> glyphs;
  const std::string clearScreen;
  const bool hasShapes;
};

const Prepared& PreparedFor(const z27::TerminalDescription& description) {
  static std::map<const z27::TerminalDescription*, Prepared> built;
  auto it = built.find(&description);
  if (it == built.end()) it = built.try_emplace(&description, description).first;
  return it->second;
}

// A terminal of that size before the program ran: "#" everywhere, what it showed
// before, which only a clear may blank. Each size has one, put back to that state at
// each call: it keeps the storage of its cells from one input to the next.
z27::TerminalModel& TerminalBefore(int rows, int columns, bool am, bool xenl) {
  struct Kept {
    z27::TerminalModel before, working;
  };
  static std::map<std::array<int, 4>, Kept> built;
  std::array<int, 4> key = {rows, columns, am, xenl};
  auto it = built.find(key);
  if (it == built.end()) {
    z27::TerminalModel before(rows, columns, am, xenl);
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= columns; ++column) before.At(row, column) = "#";
    }
    it = built.try_emplace(key, Kept{before, before}).first;
  }
  it->second.working = it->second.before;
  return it->second.working;
}

// A new screen model of that size, as the program has it at its start; like the
// terminals, one for each size, that keeps its storage.
z27::Screen& NewScreen(int width, int height) {
  struct Kept {
    z27::Screen before, working;
  };
  static std::map<std::array<int, 2>, Kept> built;
  std::array<int, 2> key = {width, height};
  auto it = built.find(key);
  if (it == built.end()) {
    z27::Screen before(width, height);
    it = built.try_emplace(key, Kept{before, before}).first;
  }
  it->second.working = it->second.before;
  return it->second.working;
}

// What lies beyond the model on the terminal, by row and column of the terminal: one
// for every input, that keeps its storage.
std::vector<z27::Glyph>& Beyond() {
  static std::vector<z27::Glyph> beyond;
  return beyond;
}

class Run {
 public:
  Run(const z27::TerminalDescription& description, Sizes sizes)
      : description_(description),
        prepared_(PreparedFor(description)),
        device_(TheDevice()),
        screen_(NewScreen(sizes.width, sizes.height)),
        terminal_(&TerminalBefore(sizes.rows, sizes.columns, description.AutoRightMargin(),
                                  description.EatNewlineGlitch())),
        renderer_(prepared_.renderer),
        beyond_(Beyond()) {
    device_.Start(z27::TerminalSize{sizes.rows, sizes.columns});
    beyond_.assign(static_cast<size_t>(terminal_->rows * terminal_->columns), "#");
  }

  void Change(uint8_t op, std::string_view& bytes) {
    int parameter = op >> 4;
    switch (op & 7) {
      case 0: {  // characters from a cell on, the codes from the input
        int row = Row(Take(bytes));
        int column = Column(Take(bytes));
        for (int n = parameter + 1; n > 0 && column <= screen_.Width() && !bytes.empty(); --n) {
          screen_.At(row, column++) = z27::Cell{Take(bytes), z27::kNormalAttribute};
        }
        break;
      }
      case 1:  // the scroll area scrolls up, once or more
        for (int n = parameter % 4 + 1; n > 0; --n) screen_.ScrollUp(1, screen_.Height() - 1);
        break;
      case 2:  // a clear of the screen or of one row
        if (parameter == 0) {
          screen_.ClearRows(1, screen_.Height());
        } else {
          int row = Row(Take(bytes));
          screen_.ClearRows(row, row);
        }
        break;
      case 3:  // the cursor: where it stands, whether it is shown, its shape
        screen_.cursor = z27::TerminalPosition{Row(Take(bytes)), Column(Take(bytes))};
        screen_.cursorVisible = (parameter & 1) != 0;
        screen_.cursorShape = static_cast<z27::CursorShape>((parameter >> 1) % 3);
        break;
      case 4:  // bells
        for (int n = parameter % 3 + 1; n > 0; --n) renderer_.Bell();
        bells_ += parameter % 3 + 1;
        break;
      case 5:  // a command writes on the terminal, then the model forgets its cells
        Command(parameter, bytes);
        break;
      case 6:  // the next write fails after a part of the frame, or the terminal's size changes
        if (parameter < 8) {
          device_.failNext = parameter;
        } else {
          Resize(parameter & 7);
        }
        break;
      case 7: {  // one code to the end of a row, up to the last column
        int row = Row(Take(bytes));
        uint8_t code = Take(bytes);
        for (int column = 1 + parameter; column <= screen_.Width(); ++column) {
          screen_.At(row, column) = z27::Cell{code, z27::kNormalAttribute};
        }
        break;
      }
    }
  }

  void PresentAndCheck() {
    // A scroll of the region moves what lies beyond the model in its rows too.
    int scrolls = screen_.ScrollsSinceShown();
    int top = screen_.ScrollTop(), bottom = screen_.ScrollBottom();
    renderer_.Present(screen_);
    Require(device_.writes <= 1, [&] { return "more than one write for one Present"; });
    std::string_view bytes = device_.writes == 0 ? std::string_view() : device_.last;
    device_.writes = 0;
    terminal_->Feed(bytes);
    Require(terminal_->error().empty(),
            [&] { return "the terminal got bytes it does not understand: " + terminal_->error(); });
    Require(terminal_->wrapScrolls == 0,
            [&] { return "a glyph in the bottom-right cell scrolled the terminal"; });
    if (device_.failed) {
      // The terminal shows a part of the frame; the next one must mend it. The bells
      // of the frame may be lost with it, and what lies beyond the model is taken as
      // the part left it.
      device_.failed = false;
      regionResetDue_ = true;
      bells_ = terminal_->bells;
      TakeBeyond();
      return;
    }
    if (scrolls > 0) {
      // After a failed write the frame first sets the region to the whole terminal
      // again: when the scroll area is the whole terminal, that one is no scroll.
      std::string region = description_.ScrollRegion(top, bottom);
      size_t notScrolls =
          regionResetDue_ && region == description_.ScrollRegion(1, terminal_->rows) ? 1 : 0;
      if (!region.empty() && Occurrences(bytes, region) > notScrolls) {
        ScrollBeyond(top, bottom, std::min(scrolls, bottom - top + 1));
      }
    }
    regionResetDue_ = false;
    if (bytes.find(prepared_.clearScreen) != std::string::npos) BlankBeyond();
    CheckBeyond();
    CheckShows();
    Require(terminal_->bells == bells_, [&] {
      return "bells rung " + std::to_string(terminal_->bells) + ", asked for " +
             std::to_string(bells_);
    });
  }

 private:
  static uint8_t Take(std::string_view& bytes) {
    if (bytes.empty()) return 0;
    auto b = static_cast<uint8_t>(bytes[0]);
    bytes.remove_prefix(1);
    return b;
  }
  static size_t Occurrences(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
      ++count;
    }
    return count;
  }
  int Row(uint8_t b) const { return 1 + b % screen_.Height(); }
  int Column(uint8_t b) const { return 1 + b % screen_.Width(); }

  // The terminal gets another size, smaller or larger than the model: a terminal of
  // that size that shows what it showed before (taken as unknown, "#"), with its
  // cursor and its looks where they were as far as they fit.
  void Resize(int choice) {
    static constexpr std::array<int, 4> kRows = {-1, 0, 2, -3};
    static constexpr std::array<int, 2> kColumns = {-4, 3};
    int rows = std::max(2, screen_.Height() + kRows[static_cast<size_t>(choice & 3)]);
    int columns = std::max(10, screen_.Width() + kColumns[static_cast<size_t>(choice >> 2 & 1)]);
    // (The terminal of the new size may be the one of the old size, put back.)
    const z27::TerminalModel& was = *terminal_;
    int row = std::min(was.row, rows), column = std::min(was.column, columns);
    bool visible = was.visible;
    int shape = was.shape;
    bells_ -= was.bells;  // those asked for and not yet rung
    terminal_ = &TerminalBefore(rows, columns, was.am, was.xenl);
    terminal_->row = row;
    terminal_->column = column;
    terminal_->visible = visible;
    terminal_->shape = shape;
    beyond_.assign(static_cast<size_t>(rows * columns), "#");
    device_.size = z27::TerminalSize{rows, columns};
    device_.resized = true;
  }

  // The command leaves "?" in some cells of the terminal (beyond the model too) and
  // its cursor somewhere; the console then reclaims the screen as the terminal shows
  // it: every cell unknown, the cursor where the terminal's is (within the model).
  void Command(int count, std::string_view& bytes) {
    for (int n = count + 1; n > 0 && !bytes.empty(); --n) {
      int row = 1 + Take(bytes) % terminal_->rows;
      int column = 1 + Take(bytes) % terminal_->columns;
      terminal_->At(row, column) = "?";
      terminal_->row = row;
      terminal_->column = column;
      terminal_->wrapPending = false;
    }
    TakeBeyond();
    screen_.Forget();
    screen_.cursor = z27::TerminalPosition{std::min(terminal_->row, screen_.Height()),
                                           std::min(terminal_->column, screen_.Width())};
    renderer_.AssumeShown(screen_);
  }

  // The first column of a terminal row that lies beyond the model.
  int FirstBeyond(int row) const { return row > screen_.Height() ? 1 : screen_.Width() + 1; }
  z27::Glyph& BeyondAt(int row, int column) {
    return beyond_[static_cast<size_t>((row - 1) * terminal_->columns + column - 1)];
  }
  // What the terminal must show beyond the model: "#" for what it showed before the
  // program, blanks after a clear, moved by a scroll of the region, and what a command
  // wrote there.
  void TakeBeyond() {
    for (int row = 1; row <= terminal_->rows; ++row) {
      for (int column = FirstBeyond(row); column <= terminal_->columns; ++column) {
        BeyondAt(row, column) = terminal_->At(row, column);
      }
    }
  }
  void BlankBeyond() {
    for (z27::Glyph& cell : beyond_) cell = " ";
  }
  void ScrollBeyond(int top, int bottom, int n) {
    if (bottom > terminal_->rows) return;  // no such region on this terminal
    for (int row = top; row <= bottom; ++row) {
      for (int column = screen_.Width() + 1; column <= terminal_->columns; ++column) {
        BeyondAt(row, column) = row + n <= bottom ? BeyondAt(row + n, column) : z27::Glyph(" ");
      }
    }
  }
  // Row by row as a whole first: the terminal's cells and beyond_ lie alike.
  void CheckBeyond() {
    for (int row = 1; row <= terminal_->rows; ++row) {
      int first = FirstBeyond(row);
      // (A glyph's unused bytes are 0: two are the same when all their bytes are.)
      if (first > terminal_->columns ||
          std::memcmp(&BeyondAt(row, first), &terminal_->At(row, first),
                      sizeof(z27::Glyph) * static_cast<size_t>(terminal_->columns - first + 1)) ==
              0) {
        continue;
      }
      for (int column = first; column <= terminal_->columns; ++column) {
        Require(terminal_->At(row, column) == BeyondAt(row, column), [&] {
          return "beyond the model, row " + std::to_string(row) + " column " +
                 std::to_string(column) + " shows \"" + Text(terminal_->At(row, column)) +
                 "\", not \"" + Text(BeyondAt(row, column)) + "\"";
        });
      }
    }
  }

  void CheckShows() const {
    bool protectBottomRight = description_.AutoRightMargin() && !description_.EatNewlineGlitch();
    // Only the cells that fit on the terminal are drawn.
    int rows = std::min(screen_.Height(), terminal_->rows);
    int columns = std::min(screen_.Width(), terminal_->columns);
    for (int row = 1; row <= rows; ++row) {
      bool protectedCell =
          protectBottomRight && row == terminal_->rows && columns == terminal_->columns;
      int checked = protectedCell ? columns - 1 : columns;
      int column = 1 + FirstWrongCell(&terminal_->At(row, 1), &screen_.At(row, 1),
                                      prepared_.glyphs.data(), checked);
      Require(column > checked, [&] {
        return "row " + std::to_string(row) + " column " + std::to_string(column) + " shows \"" +
               Text(terminal_->At(row, column)) + "\", the model has \"" +
               std::string(description_.Glyph(screen_.At(row, column).code)) + "\"";
      });
    }
    bool cursorOnTerminal =
        screen_.cursor.row <= terminal_->rows && screen_.cursor.column <= terminal_->columns;
    Require(!cursorOnTerminal || (terminal_->row == screen_.cursor.row &&
                                  terminal_->column == screen_.cursor.column),
            [&] {
              return "the cursor is at " + std::to_string(terminal_->row) + "," +
                     std::to_string(terminal_->column) + ", the model's at " +
                     std::to_string(screen_.cursor.row) + "," +
                     std::to_string(screen_.cursor.column);
            });
    Require(terminal_->visible == screen_.cursorVisible,
            [&] { return "the cursor's visibility differs"; });
    if (screen_.cursorVisible && prepared_.hasShapes) {
      Require(terminal_->shape == ShapeParameter(screen_.cursorShape),
              [&] { return "the cursor's shape differs"; });
    }
  }

  const z27::TerminalDescription& description_;
  const Prepared& prepared_;
  Device& device_;
  z27::Screen& screen_;
  z27::TerminalModel* terminal_;  // another one after a change of size
  z27::posix::Renderer renderer_;
  bool regionResetDue_ = false;  // the last frame failed
  int bells_ = 0;
  std::vector<z27::Glyph>& beyond_;  // by row and column of the terminal
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Run run(DescriptionFor(data[0]), SizesFor(data[1]));
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  while (!bytes.empty()) {
    auto op = static_cast<uint8_t>(bytes[0]);
    bytes.remove_prefix(1);
    run.Change(op, bytes);
    if (op & 8) run.PresentAndCheck();
  }
  run.PresentAndCheck();
  return 0;
}
