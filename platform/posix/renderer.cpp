#include "platform/posix/renderer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace z27::posix {
namespace {

constexpr size_t kImpossible = std::numeric_limits<size_t>::max() / 4;

// Keeps the shorter of two ways to do the same thing; a way that needs a string the
// terminal lacks is no way.
struct Cheapest {
  std::string bytes;
  bool found = false;
  void Consider(std::string candidate, bool possible = true) {
    if (!possible) return;
    if (!found || candidate.size() < bytes.size()) {
      bytes = std::move(candidate);
      found = true;
    }
  }
};

}  // namespace

Renderer::Renderer(TerminalDevice& device, const TerminalDescription& description)
    : device_(device),
      description_(description),
      autoRightMargin_(description.AutoRightMargin()),
      eatNewlineGlitch_(description.EatNewlineGlitch()),
      home_(description.CursorHome()),
      carriageReturn_(description.CarriageReturn()),
      clearToEndOfLine_(description.ClearToEndOfLine()),
      clearScreen_(description.ClearScreen()),
      eraseCharacters_(!description.EraseCharacters(1).empty()) {
  for (int code = 0; code < 256; ++code) {
    std::string_view glyph = description.Glyph(static_cast<uint8_t>(code));
    assert(glyph.size() <= 3);
    uint32_t packed = static_cast<uint32_t>(glyph.size()) << 24;
    for (size_t i = 0; i < glyph.size(); ++i)
      packed |= static_cast<uint32_t>(static_cast<uint8_t>(glyph[i])) << (8 * i);
    glyphs_[code] = packed;
  }
  for (Direction direction : {Right, Left, Down, Up})
    ones_[direction] = DescribedMove(direction, 1);
}

// The relative move by n in a direction as the description gives it, and its length.
std::string Renderer::DescribedMove(Direction direction, int n) const {
  switch (direction) {
    case Right:
      return description_.CursorRight(n);
    case Left:
      return description_.CursorLeft(n);
    case Down:
      return description_.CursorDown(n);
    case Up:
      return description_.CursorUp(n);
  }
  return std::string();  // not reached: the directions are all above
}

// n is 1 to 254: the model is at most 255 cells wide and high.
size_t Renderer::DescribedLength(Direction direction, int n) const {
  assert(n >= 1 && n <= 254);
  uint16_t& known = describedLengths_[direction][n];
  if (known != 0) return known - 1u;
  size_t length = AskDescribedLength(direction, n);
  // A compiled terminfo entry holds at most 32 KB of strings: a move is far shorter.
  known = static_cast<uint16_t>(length + 1);
  return length;
}

size_t Renderer::AskDescribedLength(Direction direction, int n) const {
  switch (direction) {
    case Right:
      return description_.CursorRightLength(n);
    case Left:
      return description_.CursorLeftLength(n);
    case Down:
      return description_.CursorDownLength(n);
    case Up:
      return description_.CursorUpLength(n);
  }
  return 0;
}

// The relative move by n in a direction. A short move may be cheaper as the one-step
// move repeated ("\n\n" for two rows down). 0 when the terminal has none.
size_t Renderer::RelativeLength(Direction direction, int n) const {
  size_t one = ones_[direction].size();
  if (n == 1) return one;
  size_t described = DescribedLength(direction, n);
  size_t repeated = one * static_cast<size_t>(n);
  return one > 0 && (described == 0 || repeated < described) ? repeated : described;
}

void Renderer::AppendRelative(std::string& out, Direction direction, int n) const {
  const std::string& one = ones_[direction];
  if (n == 1) {
    out += one;
    return;
  }
  size_t described = DescribedLength(direction, n);
  if (!one.empty() && (described == 0 || one.size() * static_cast<size_t>(n) < described)) {
    for (int i = 0; i < n; ++i) out += one;
  } else {
    // Runs that follow one another are mostly the same distance apart.
    LastMove& last = lastMoves_[direction];
    if (last.n != n) last = LastMove{n, DescribedMove(direction, n)};
    out += last.bytes;
  }
}

void Renderer::Bell() { ++pendingBells_; }

void Renderer::AssumeShown(Screen& screen) {
  if (!sized_ || shownWidth_ != screen.Width()) TakeTerminalSize(screen);
  for (int row = 1; row <= screen.Height(); ++row) {
    for (int column = 1; column <= screen.Width(); ++column) {
      shown_[static_cast<size_t>((row - 1) * shownWidth_ + column - 1)] = screen.At(row, column);
    }
  }
  cellsKnown_ = true;
  cursor_ = Cursor{};
  visibility_ = Look::Unknown;
  shapeKnown_ = false;
  attributesSet_ = false;
  screen.MarkShown();
}

void Renderer::Present(Screen& screen) {
  // After a stop the terminal may show anything: the shell's lines, its own cursor.
  if (device_.TakeResumed()) ForgetTerminal();
  bool resized = device_.TakeResized();
  if (!sized_ || resized || shownWidth_ != screen.Width() ||
      shown_.size() != static_cast<size_t>(screen.Width() * screen.Height())) {
    TakeTerminalSize(screen);
  }
  model_ = &screen;
  std::string out;
  for (; pendingBells_ > 0; --pendingBells_) out += description_.Bell();
  if (!attributesSet_) out += description_.NormalAttributes();
  attributesSet_ = true;
  HideCursor(out, screen);
  if (regionUnknown_) {
    // A frame cut short may have left a scroll region set.
    out += description_.ScrollRegion(1, terminalSize_.rows);
    regionUnknown_ = false;
  }

  Frame body;
  if (!cellsKnown_) {
    body = Redraw(screen);
  } else {
    body = Update(screen);
    std::optional<Frame> scrolled = ScrollUpdate(screen);
    if (scrolled && scrolled->bytes.size() < body.bytes.size()) body = std::move(*scrolled);
    if (RedrawMayBeShorter(screen, body.bytes.size())) {
      Frame redrawn = Redraw(screen);
      if (redrawn.bytes.size() < body.bytes.size()) body = std::move(redrawn);
    }
  }
  out += body.bytes;
  cursor_ = body.cursor;
  ShowCursor(out, screen);

  // The bottom-right cell of a terminal that wraps at once is never written: what it
  // shows stays unknown, so that a scroll that moves it into reach draws it there.
  const Cell* cells = &screen.At(1, 1);
  std::copy(cells, cells + shown_.size(), shown_.begin());
  int lastRow = terminalSize_.rows, lastColumn = terminalSize_.columns;
  if (Protected(lastRow, lastColumn) && lastRow <= screen.Height() &&
      lastColumn <= screen.Width()) {
    shown_[static_cast<size_t>((lastRow - 1) * shownWidth_ + lastColumn - 1)] = kUnknownCell;
  }
  cellsKnown_ = true;
  model_ = nullptr;
  if (!out.empty() && !device_.Write(out)) ForgetTerminal();
  screen.MarkShown();
}

// After a frame that did not reach the terminal whole, nothing of what the terminal
// shows is known: the next Present draws everything.
void Renderer::ForgetTerminal() {
  cellsKnown_ = false;
  regionUnknown_ = true;
  cursor_ = Cursor{};
  visibility_ = Look::Unknown;
  shapeKnown_ = false;
  attributesSet_ = false;
}

// --- The terminal -----------------------------------------------------------------------

void Renderer::TakeTerminalSize(const Screen& screen) {
  terminalSize_ = device_.Size();
  rows_ = std::min(screen.Height(), terminalSize_.rows);
  columns_ = std::min(screen.Width(), terminalSize_.columns);
  shownWidth_ = screen.Width();
  shown_.assign(static_cast<size_t>(screen.Width() * screen.Height()), kUnknownCell);
  sized_ = true;
  cellsKnown_ = false;
  cursor_ = Cursor{};
}

// A glyph in the bottom-right cell of a terminal that wraps at once (am without xenl)
// would scroll the whole terminal: that cell is never written.
inline bool Renderer::Protected(int row, int column) const {
  return autoRightMargin_ && !eatNewlineGlitch_ && row == terminalSize_.rows &&
         column == terminalSize_.columns;
}

inline bool Renderer::SameGlyph(uint8_t a, uint8_t b) const { return glyphs_[a] == glyphs_[b]; }

// The glyphs of a row's cells first to last.
void Renderer::AppendGlyphs(std::string& out, const Screen& screen, int row, int first,
                            int last) const {
  const Cell* cells = &screen.At(row, first);
  char bytes[3 * 256 + 2];  // the glyphs of at most a row, and room for the last stores
  size_t length = 0;
  for (int column = first; column <= last; ++column, ++cells) {
    // All three bytes go in; the length then counts those of the glyph.
    uint32_t glyph = glyphs_[cells->code];
    bytes[length] = static_cast<char>(glyph);
    bytes[length + 1] = static_cast<char>(glyph >> 8);
    bytes[length + 2] = static_cast<char>(glyph >> 16);
    length += glyph >> 24;
  }
  out.append(bytes, length);
}

bool Renderer::Blank(const Cell& cell) const {
  return !(cell == kUnknownCell) && SameGlyph(cell.code, static_cast<uint8_t>(' '));
}

bool Renderer::HasUnknownCells(const Screen& screen) const {
  const Cell* cells = &screen.At(1, 1);
  const Cell* end = cells + static_cast<size_t>(screen.Width() * screen.Height());
  return std::find(cells, end, kUnknownCell) != end;
}

// Whether a clear and redraw may take fewer than `limit` bytes; never when a cell is
// unknown. After a clear it writes at least the clear and the glyph of every cell that
// is neither blank nor protected, so the cells are counted only until that reaches the
// limit.
bool Renderer::RedrawMayBeShorter(const Screen& screen, size_t limit) const {
  size_t bytes = clearScreen_.size();
  if (limit <= bytes) return false;
  if (bytes > 0) {
    uint32_t blank = glyphs_[static_cast<uint8_t>(' ')];
    for (int row = 1; row <= rows_; ++row) {
      int protectedColumn = Protected(row, terminalSize_.columns) ? terminalSize_.columns : 0;
      const Cell* cells = &screen.At(row, 1);
      for (int column = 1; column <= columns_; ++column) {
        const Cell& cell = cells[column - 1];
        if (cell == kUnknownCell) return false;
        if (glyphs_[cell.code] == blank || column == protectedColumn) continue;
        bytes += GlyphLength(cell.code);
        if (bytes >= limit) return false;
      }
    }
  }
  return !HasUnknownCells(screen);
}

// --- Cursor moves -----------------------------------------------------------------------

// Where the cursor is after a glyph went into row, column. After the terminal's last
// column it depends on the terminal: with am and xenl the wrap is pending (the column
// is not to be relied on: only cr or an absolute move may follow), with am alone the
// cursor is at the start of the next row, without am it stays.
Renderer::Cursor Renderer::AfterWriting(int row, int column) const {
  if (column < terminalSize_.columns) return Cursor{Cursor::Known, row, column + 1};
  if (!autoRightMargin_) return Cursor{Cursor::Known, row, column};
  if (eatNewlineGlitch_) return Cursor{Cursor::RowOnly, row, column};
  return Cursor{Cursor::Known, row + 1, 1};
}

// Along a row, from column `from` to column `to`: the relative move, or to the right the
// cells in between written again (they then show the model, which is what they are to
// show anyway). Gives the number of bytes, and appends them to `out` when it is given.
size_t Renderer::Across(int row, int from, int to, bool& possible, std::string* out) const {
  if (to == from) return 0;
  Direction direction = to > from ? Right : Left;
  int n = to > from ? to - from : from - to;
  size_t step = RelativeLength(direction, n);
  auto steps = [&] {
    if (step == 0) possible = false;
    if (out != nullptr && step > 0) AppendRelative(*out, direction, n);
    return step;
  };
  if (to < from || model_ == nullptr) return steps();
  size_t cells = 0;
  const Cell* at = &model_->At(row, from);
  int protectedColumn = Protected(row, terminalSize_.columns) ? terminalSize_.columns : 0;
  for (int column = from; column < to; ++column, ++at) {
    if (*at == kUnknownCell || column == protectedColumn || (step > 0 && cells >= step)) {
      return steps();
    }
    cells += GlyphLength(at->code);
  }
  if (step > 0 && cells >= step) return steps();
  if (out != nullptr) AppendGlyphs(*out, *model_, row, from, to - 1);
  return cells;
}

// Up or down, from row `from` to row `to`, staying in the column: the number of bytes,
// appended to `out` when it is given.
size_t Renderer::Vertical(int from, int to, bool& possible, std::string* out) const {
  if (to == from) return 0;
  Direction direction = to > from ? Down : Up;
  int n = to > from ? to - from : from - to;
  size_t step = RelativeLength(direction, n);
  if (step == 0) possible = false;
  if (out != nullptr && step > 0) AppendRelative(*out, direction, n);
  return step;
}

// Along a row, from column `from` to column `to`: no fewer bytes than Across takes (each
// cell written again takes a byte at least), found without looking at the cells.
size_t Renderer::LeastAcross(int from, int to) const {
  if (to == from) return 0;
  if (to < from) return RelativeLength(Left, from - to);
  size_t step = RelativeLength(Right, to - from);
  size_t cells = static_cast<size_t>(to - from);
  return step == 0 ? cells : std::min(cells, step);
}

// The ways are compared by their lengths; only the way taken is then built. Of ways of
// the same length the first in this order is taken: cup, home, cr, the relative moves.
// They are weighed from the last to the first, so that a way replaces the best so far
// at the same length; a way that cannot be shorter than the best so far (by its least
// length: the strings without the cells) is not weighed any further. Across and
// Vertical clear `possible` when the terminal lacks a string the way needs.
Renderer::Way Renderer::CheapestMove(const Cursor& from, int row, int column) const {
  Way best;
  if (from.state == Cursor::Known && from.row == row && from.column == column) return best;
  auto better = [&best](size_t cost) { return best.kind == Way::None || cost <= best.cost; };
  // The least length of the way from the first column, for cr and home alike.
  size_t fromFirst = kImpossible;
  auto fromFirstColumn = [&] {
    if (fromFirst == kImpossible) fromFirst = LeastAcross(1, column);
    return fromFirst;
  };
  if (from.state != Cursor::Unknown) {
    bool possible = true;
    size_t vertical = Vertical(from.row, row, possible, nullptr);
    if (from.state == Cursor::Known && possible) {
      bool relative = true;
      size_t cost = vertical + Across(row, from.column, column, relative, nullptr);
      if (relative) best = Way{Way::Relative, cost};
    }
    if (!carriageReturn_.empty() && possible &&
        better(carriageReturn_.size() + vertical + fromFirstColumn())) {
      size_t cost = carriageReturn_.size() + vertical + Across(row, 1, column, possible, nullptr);
      if (possible && better(cost)) best = Way{Way::Return, cost};
    }
  }
  if (!home_.empty()) {
    bool possible = true;
    size_t down = home_.size() + Vertical(1, row, possible, nullptr);
    if (possible && better(down + fromFirstColumn())) {
      size_t cost = down + Across(row, 1, column, possible, nullptr);
      if (possible && better(cost)) best = Way{Way::Home, cost};
    }
  }
  size_t address = description_.CursorAddressLength(row, column);
  if (address > 0 && better(address)) best = Way{Way::Address, address};
  return best;
}

size_t Renderer::MoveCost(const Cursor& from, int row, int column) const {
  return CheapestMove(from, row, column).cost;
}

void Renderer::AppendMove(std::string& out, const Cursor& from, int row, int column) const {
  AppendWay(out, CheapestMove(from, row, column), from, row, column);
}

void Renderer::AppendWay(std::string& out, Way way, const Cursor& from, int row, int column) const {
  bool possible = true;
  switch (way.kind) {
    case Way::None:
      return;
    case Way::Address:
      out += description_.CursorAddress(row, column);
      return;
    case Way::Home:
      out += home_;
      Vertical(1, row, possible, &out);
      Across(row, 1, column, possible, &out);
      return;
    case Way::Return:
      out += carriageReturn_;
      Vertical(from.row, row, possible, &out);
      Across(row, 1, column, possible, &out);
      return;
    case Way::Relative:
      Vertical(from.row, row, possible, &out);
      Across(row, from.column, column, possible, &out);
      return;
  }
}

// --- Cells ------------------------------------------------------------------------------

void Renderer::PaintCells(Frame& frame, const Screen& screen, const Shown& shown) const {
  for (int row = 1; row <= rows_; ++row) PaintRow(frame, screen, shown, row);
}

void Renderer::PaintRow(Frame& frame, const Screen& screen, const Shown& shown, int row) const {
  // A row whose cells are those shown has nothing to paint: an unknown cell that is to
  // be unknown, or a cell with what it shows, is not dirty.
  const Cell* wanted = &screen.At(row, 1);
  const Cell* there = &shown.cells[static_cast<size_t>((row - 1) * shown.stride)];
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  if (std::memcmp(wanted, there, static_cast<size_t>(columns_) * sizeof(Cell)) == 0) return;
  // A cell the same as the one shown is not dirty: unknown and to stay so, or showing
  // its glyph; nor is the protected cell. The model is at most 255 columns wide.
  int dirty[256];
  size_t count = 0;
  int protectedColumn = Protected(row, terminalSize_.columns) ? terminalSize_.columns : 0;
  for (int column = 1; column <= columns_; ++column) {
    const Cell& cell = wanted[column - 1];
    const Cell& shownCell = there[column - 1];
    if (cell == shownCell || cell == kUnknownCell || column == protectedColumn) continue;
    if (shownCell == kUnknownCell || !SameGlyph(cell.code, shownCell.code)) dirty[count++] = column;
  }
  if (count == 0) return;
  Cursor start = frame.cursor;
  size_t before = frame.bytes.size();
  PaintRuns(frame, screen, dirty, 0, count, row);
  // The row ends in blanks from blankFrom on: those that changed may be erased instead.
  int blankFrom = columns_ + 1;
  while (blankFrom > 1 && Blank(screen.At(row, blankFrom - 1))) --blankFrom;
  size_t tail = static_cast<size_t>(std::lower_bound(dirty, dirty + count, blankFrom) - dirty);
  if (tail < count && CanEraseTail()) {
    Frame erased{std::string(), start};
    PaintRuns(erased, screen, dirty, 0, tail, row);
    if (EraseTail(erased, row, blankFrom, dirty[tail], dirty[count - 1]) &&
        erased.bytes.size() < frame.bytes.size() - before) {
      frame.bytes.resize(before);
      frame.bytes += erased.bytes;
      frame.cursor = erased.cursor;
    }
  }
}

// Writes the changed cells dirty[begin] to dirty[end - 1] of the row in runs. Two changed
// cells go into one run when writing the cells between them again is no dearer than the
// move from one to the other; both ways end at the same place, so this choice is the
// cheapest one gap by gap. Every move takes a byte at least: a run goes on over a gap of
// one cell, or none, without weighing the move.
void Renderer::PaintRuns(Frame& frame, const Screen& screen, const int* dirty, size_t begin,
                         size_t end, int row) const {
  size_t i = begin;
  const Cell* cells = &screen.At(row, 1) - 1;  // cells[column]
  int protectedColumn = Protected(row, terminalSize_.columns) ? terminalSize_.columns : 0;
  std::optional<Way> ahead;  // the move to the next run, when weighed already
  while (i < end) {
    int first = dirty[i];
    Way toFirst = ahead ? *ahead : CheapestMove(frame.cursor, row, first);
    ahead.reset();
    int last = first;
    for (++i; i < end; ++i) {
      int next = dirty[i];
      size_t gap = 0;
      for (int column = last + 1; column < next && gap < kImpossible; ++column) {
        bool known = !(cells[column] == kUnknownCell) && column != protectedColumn;
        gap = known ? gap + GlyphLength(cells[column].code) : kImpossible;
      }
      // A gap with a cell that cannot be written again is always moved over.
      if (gap >= kImpossible) break;
      if (gap > 1) {
        Way move = CheapestMove(AfterWriting(row, last), row, next);
        if (gap > move.cost) {
          ahead = move;
          break;
        }
      }
      last = next;
    }
    AppendWay(frame.bytes, toFirst, frame.cursor, row, first);
    AppendGlyphs(frame.bytes, screen, row, first, last);
    frame.cursor = AfterWriting(row, last);
  }
}

bool Renderer::CanEraseTail() const {
  return eraseCharacters_ || (!clearToEndOfLine_.empty() && shownWidth_ >= terminalSize_.columns);
}

// Blanks the changed cells firstDirty to lastDirty of a row whose cells from blankFrom on
// are all blank, with el where it touches nothing beyond the model (the model is as wide
// as the terminal) or with ech. False when the terminal has neither.
bool Renderer::EraseTail(Frame& frame, int row, int blankFrom, int firstDirty,
                         int lastDirty) const {
  const std::string& el = clearToEndOfLine_;
  bool elFits = !el.empty() && shownWidth_ >= terminalSize_.columns;
  bool ech = eraseCharacters_;
  if (!elFits && !ech) return false;
  std::array<int, 3> starts = {firstDirty, blankFrom, 0};
  size_t startCount = 2;
  const Cursor& at = frame.cursor;
  if (at.state == Cursor::Known && at.row == row && at.column >= blankFrom &&
      at.column <= firstDirty) {
    starts[startCount++] = at.column;
  }
  // The cheapest start and erase, by their lengths; then only that one is built.
  bool found = false;
  size_t bestCost = 0;
  int bestStart = firstDirty;
  std::string bestErase;
  for (size_t i = 0; i < startCount; ++i) {
    int start = starts[i];
    size_t move = MoveCost(at, row, start);
    if (elFits && (!found || move + el.size() < bestCost)) {
      found = true;
      bestCost = move + el.size();
      bestStart = start;
      bestErase = el;
    }
    if (ech) {
      std::string erase = description_.EraseCharacters(lastDirty - start + 1);
      if (!found || move + erase.size() < bestCost) {
        found = true;
        bestCost = move + erase.size();
        bestStart = start;
        bestErase = std::move(erase);
      }
    }
  }
  AppendMove(frame.bytes, at, row, bestStart);
  frame.bytes += bestErase;
  frame.cursor = Cursor{Cursor::Known, row, bestStart};
  return true;
}

void Renderer::FinishCursor(Frame& frame, const Screen& screen) const {
  int row = std::clamp(screen.cursor.row, 1, rows_);
  int column = std::clamp(screen.cursor.column, 1, columns_);
  AppendMove(frame.bytes, frame.cursor, row, column);
  frame.cursor = Cursor{Cursor::Known, row, column};
}

// --- The ways to bring the terminal up to date --------------------------------------------

Renderer::Frame Renderer::Redraw(const Screen& screen) const {
  Frame frame;
  // Every row of the terminal alike: blank after the clear, else unknown (without a way
  // to clear every cell is written).
  Grid row;
  if (clearScreen_.empty()) {
    row.assign(static_cast<size_t>(shownWidth_), kUnknownCell);
  } else {
    frame = Frame{clearScreen_, Cursor{Cursor::Known, 1, 1}};
    row.assign(static_cast<size_t>(shownWidth_), Cell{});
  }
  PaintCells(frame, screen, Shown{row.data(), 0});
  FinishCursor(frame, screen);
  return frame;
}

Renderer::Frame Renderer::Update(const Screen& screen) const {
  Frame frame{std::string(), cursor_};
  PaintCells(frame, screen, Shown{shown_.data(), shownWidth_});
  FinishCursor(frame, screen);
  return frame;
}

// The model's scrolls of its scroll area since the last Present, done by the terminal:
// the region set to the scroll area, the cursor on its last row, ind (or indn), and the
// region set back to the whole terminal; after csr the cursor's place is not known.
std::optional<Renderer::Frame> Renderer::ScrollUpdate(const Screen& screen) const {
  int n = screen.ScrollsSinceShown();
  int top = screen.ScrollTop();
  int bottom = screen.ScrollBottom();
  if (n <= 0 || top < 1 || bottom <= top || bottom > rows_) return std::nullopt;
  std::string region = description_.ScrollRegion(top, bottom);
  std::string whole = description_.ScrollRegion(1, terminalSize_.rows);
  if (region.empty() || whole.empty()) return std::nullopt;
  Cheapest scroll;
  std::string ind = description_.ScrollForward();
  if (!ind.empty()) {
    std::string repeated;
    for (int i = 0; i < std::min(n, bottom - top + 1); ++i) repeated += ind;
    scroll.Consider(repeated);
  }
  std::string indn = description_.ScrollForward(std::min(n, bottom - top + 1));
  scroll.Consider(indn, !indn.empty());
  if (!scroll.found) return std::nullopt;

  Grid scrolled = shown_;
  for (int row = top; row <= bottom; ++row) {
    for (int column = 1; column <= shownWidth_; ++column) {
      size_t to = static_cast<size_t>((row - 1) * shownWidth_ + column - 1);
      scrolled[to] = row + n <= bottom ? shown_[to + static_cast<size_t>(n * shownWidth_)] : Cell{};
    }
  }
  Frame frame{region, Cursor{}};
  AppendMove(frame.bytes, Cursor{}, bottom, 1);
  frame.bytes += scroll.bytes + whole;
  PaintCells(frame, screen, Shown{scrolled.data(), shownWidth_});
  FinishCursor(frame, screen);
  return frame;
}

// Before the cells: civis when the model hides the cursor and the terminal may show it,
// so that the cursor does not jump about the screen while the cells are written.
void Renderer::HideCursor(std::string& out, const Screen& screen) {
  if (screen.cursorVisible || visibility_ == Look::Hidden) return;
  out += description_.CursorInvisible();
  visibility_ = Look::Hidden;
}

// After the cells, when the model shows the cursor: its shape where it changed, then
// cnorm where the terminal may not show it. The shape is sent only while the cursor is
// shown, so that hiding and showing it again costs nothing.
void Renderer::ShowCursor(std::string& out, const Screen& screen) {
  if (!screen.cursorVisible) return;
  if (!shapeKnown_ || shape_ != screen.cursorShape) {
    out += description_.CursorShapeString(screen.cursorShape);
    shape_ = screen.cursorShape;
    shapeKnown_ = true;
  }
  if (visibility_ != Look::Visible) {
    out += description_.CursorVisible();
    visibility_ = Look::Visible;
  }
}

}  // namespace z27::posix
