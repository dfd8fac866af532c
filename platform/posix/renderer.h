// The renderer: shows the screen model on a real terminal.
//
// It remembers what the terminal shows (its cells, where its cursor stands, whether the
// cursor is shown and in which shape) and, at every Present, sends only the difference
// between that and the model, built from the terminal description's control strings
// and sent in one write. Of the ways to bring the terminal up to date it picks the one
// with the fewest bytes:
//   - the changed cells, in runs, with the cheapest cursor move between runs (cup, cr,
//     home, the relative moves, or writing again a short gap of cells that already
//     show the right thing), and el or ech for blanks at the end of a row;
//   - a scroll of the model's scroll area as a scroll of that terminal region (csr,
//     ind or indn, csr back to the full screen), then the changed cells;
//   - a clear and the non-blank cells.
// At the first Present, and after the terminal changed its size, it draws everything
// (a clear and the non-blank cells). The model sits in the terminal's top-left corner:
// columns and rows beyond it are only ever blanked by that clear (or, being blank,
// moved by a scroll of the region), never written; cells of the model beyond a
// terminal that has become smaller are not drawn.
//
// It is not the console: it holds no rules of the PC screen, only what the terminal
// shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace z27::posix {

class Renderer : public Display {
 public:
  // Both must outlive the renderer. Nothing is sent before the first Present.
  Renderer(TerminalDevice& device, const TerminalDescription& description);

  // Sends, in one write, the bells asked for since the last Present, normal attributes
  // at the first Present (and after a command), the cheapest update of the cells, the
  // cursor's move to the model's cursor, and the cursor's look where it changed: civis
  // and cnorm only when the visibility changes, the shape (Ss, Se) only when it changes
  // while the cursor is shown and the terminal has the strings. Nothing at all when the
  // terminal already shows the model. Then screen.MarkShown(). When the write fails
  // (the frame may have reached the terminal in part), what the terminal shows counts
  // as unknown, and the next Present sets the scroll region to the whole terminal and
  // draws everything.
  void Present(Screen& screen) override;
  // One BEL with the next Present, before its other bytes.
  void Bell() override;
  // Takes the model's cells for what the terminal shows (unknown cells stay unknown:
  // they are never written over by a clear); the cursor's place, visibility and shape
  // and the attributes count as unknown and are sent in full at the next Present.
  void AssumeShown(Screen& screen) override;

 private:
  struct Cursor {
    enum State { Unknown, Known, RowOnly } state = Unknown;  // RowOnly: after the last column
    int row = 1;
    int column = 1;
  };
  struct Frame {
    std::string bytes;
    Cursor cursor;
  };
  using Grid = std::vector<Cell>;
  // What the terminal shows, row by row: row r's cells start at cells + (r - 1) * stride
  // (a stride of 0 when every row is the same).
  struct Shown {
    const Cell* cells;
    int stride;
  };

  void TakeTerminalSize(const Screen& screen);
  void ForgetTerminal();
  bool Blank(const Cell& cell) const;
  bool SameGlyph(uint8_t a, uint8_t b) const;
  void AppendGlyphs(std::string& out, const Screen& screen, int row, int first, int last) const;
  bool Protected(int row, int column) const;

  // The cheapest way to take the cursor from `from` to row, column (none when it is
  // there, or when the terminal has no way), and its length in bytes.
  struct Way {
    enum Kind { None, Address, Home, Return, Relative } kind = None;
    size_t cost = 0;
  };
  Way CheapestMove(const Cursor& from, int row, int column) const;
  size_t MoveCost(const Cursor& from, int row, int column) const;
  // Appends the bytes of the cheapest way, or of the way given (weighed for that move).
  void AppendMove(std::string& out, const Cursor& from, int row, int column) const;
  void AppendWay(std::string& out, Way way, const Cursor& from, int row, int column) const;
  // The relative move by n (1 or more) in a direction: its length, 0 when the terminal
  // has none, and its bytes.
  enum Direction { Right, Left, Down, Up };
  size_t RelativeLength(Direction direction, int n) const;
  void AppendRelative(std::string& out, Direction direction, int n) const;
  std::string DescribedMove(Direction direction, int n) const;
  size_t DescribedLength(Direction direction, int n) const;
  size_t AskDescribedLength(Direction direction, int n) const;
  size_t Across(int row, int from, int to, bool& possible, std::string* out) const;
  size_t LeastAcross(int from, int to) const;
  size_t Vertical(int from, int to, bool& possible, std::string* out) const;
  Cursor AfterWriting(int row, int column) const;

  void PaintCells(Frame& frame, const Screen& screen, const Shown& shown) const;
  void PaintRow(Frame& frame, const Screen& screen, const Shown& shown, int row) const;
  void PaintRuns(Frame& frame, const Screen& screen, const int* dirty, size_t begin, size_t end,
                 int row) const;
  // Whether a row's blank end can be erased: with ech, or with el where the model is as
  // wide as the terminal.
  bool CanEraseTail() const;
  bool EraseTail(Frame& frame, int row, int blankFrom, int firstDirty, int lastDirty) const;
  void FinishCursor(Frame& frame, const Screen& screen) const;

  // The frame of each way to bring the terminal up to date; ScrollUpdate gives none when
  // the model did not scroll its scroll area or the terminal cannot scroll a region.
  Frame Redraw(const Screen& screen) const;
  Frame Update(const Screen& screen) const;
  std::optional<Frame> ScrollUpdate(const Screen& screen) const;
  bool HasUnknownCells(const Screen& screen) const;
  bool RedrawMayBeShorter(const Screen& screen, size_t limit) const;
  // Append the cursor's look to a frame: HideCursor before the cells, ShowCursor after.
  void HideCursor(std::string& out, const Screen& screen);
  void ShowCursor(std::string& out, const Screen& screen);

  TerminalDevice& device_;
  const TerminalDescription& description_;
  // What the description tells, taken once.
  bool autoRightMargin_;
  bool eatNewlineGlitch_;
  std::string home_, carriageReturn_, clearToEndOfLine_, clearScreen_;
  bool eraseCharacters_;
  // The glyph of each code (at most three bytes) as a number: its length in the top
  // byte, its bytes from the lowest byte up. Codes that show the same glyph look the
  // same on the terminal (all the codes without a glyph of their own show "?" outside
  // UTF-8): cells are compared by their glyphs, so that a cell that already shows the
  // glyph is not written again.
  uint32_t glyphs_[256];
  size_t GlyphLength(uint8_t code) const { return glyphs_[code] >> 24; }

  // The terminal and what it shows.
  TerminalSize terminalSize_;
  int rows_ = 0;     // model rows on the terminal
  int columns_ = 0;  // model columns on the terminal
  bool sized_ = false;
  bool cellsKnown_ = false;
  Grid shown_;
  int shownWidth_ = 0;
  Cursor cursor_;
  enum class Look { Unknown, Visible, Hidden } visibility_ = Look::Visible;
  bool shapeKnown_ = true;
  CursorShape shape_ = CursorShape::StartUp;
  bool attributesSet_ = false;
  bool regionUnknown_ = false;  // after a failed write: the scroll region is set again
  int pendingBells_ = 0;
  const Screen* model_ = nullptr;  // the model being presented, for moves over its cells
  // The moves by one step, Right first: weighed with every relative move.
  std::string ones_[4];
  // The described moves' lengths by direction and count, kept as they are first weighed
  // (a move is weighed some ten times for each one sent): 0 for not yet known, else the
  // length and 1. And the last described move built in each direction.
  mutable uint16_t describedLengths_[4][255] = {};
  struct LastMove {
    int n = 0;
    std::string bytes;
  };
  mutable LastMove lastMoves_[4];
};

}  // namespace z27::posix
