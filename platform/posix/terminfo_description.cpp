#include "platform/posix/terminfo_description.h"

#include <algorithm>
#include <cstring>
#include <utility>

// ncurses' terminfo layer; its macros (columns, lines, ...) must not leak into our names.
// curses.h only declares use_env, which is part of that layer too.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {
// lines# and cols# of the current terminal as term.h reads them, negative when absent
// or cancelled (tigetnum would first build an index of every name for them).
int CurrentLines() { return lines; }
int CurrentColumns() { return columns; }
}  // namespace
#undef columns
#undef lines

#include "platform/pc_charset.h"
#include "platform/posix/terminfo_parameters.h"

namespace z27::posix {

namespace {

bool Present(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// A string value without its padding ("$<5>", "$<100/>"), empty when the terminal has
// none.
std::string WithoutPadding(const char* value) {
  if (!Present(value)) return {};
  if (std::strstr(value, "$<") == nullptr) return value;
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

// The capability's string without its padding.
std::string StringCapability(const char* name) {
  return WithoutPadding(tigetstr(const_cast<char*>(name)));
}

std::string WithParameters(const std::string& capability, long a, long b = 0) {
  if (capability.empty()) return {};
  std::string plain;
  if (ExpandPlainParameters(capability, a, b, plain)) return plain;
  std::string copy = capability;
  // tparm returns a buffer that ncurses owns and reuses, so the result is copied into a string at
  // once.
  const char* out = tparm(copy.data(), a, b, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out == nullptr ? std::string() : std::string(out);
}

void AppendUtf8(std::string& out, char32_t c) {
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
}

void AppendGlyph(std::string& out, uint8_t code, bool utf8,
                 const std::optional<ByteCharacters>& bytes) {
  if (code == 0 || code == ' ') {
    out.push_back(' ');
  } else if (utf8) {
    AppendUtf8(out, PcCodeToUnicode(code));
  } else if (code > ' ' && code < 0x7F) {
    out.push_back(static_cast<char>(code));
  } else {
    // The byte of the terminal's own character set that shows the glyph, where it has one.
    char shown = '?';
    if (bytes) {
      auto at = std::find(bytes->begin(), bytes->end(), PcCodeToUnicode(code));
      if (at != bytes->end()) shown = static_cast<char>(0x80 + (at - bytes->begin()));
    }
    out.push_back(shown);
  }
}

}  // namespace

std::unique_ptr<TerminfoDescription> TerminfoDescription::Load(
    const char* name, int fd, bool utf8, const std::optional<ByteCharacters>& bytes) {
  int status = 0;
  // lines# and cols# as the description gives them: not replaced by the window size or
  // LINES and COLUMNS (the program asks those itself, in its own order).
  use_env(false);
  TERMINAL* before = cur_term;
  if (setupterm(const_cast<char*>(name), fd, &status) != 0) {
    // A hardcopy terminal (hc) is refused, but its description is loaded all the same:
    // it is a terminal without cursor addressing, a teletype, and is described as one.
    // A generic type (unknown, dialup) is refused as unknown.
    bool hardcopy = status == 1 && cur_term != before && cur_term != nullptr;
    if (!hardcopy) {
      if (cur_term != before && cur_term != nullptr) del_curterm(cur_term);
      return nullptr;
    }
  }
  std::unique_ptr<TerminfoDescription> d(new TerminfoDescription());
  d->term_ = cur_term;
  // The standard capabilities as term.h names them for reading (the strings of the
  // terminal just loaded, which is the current one); Ss and Se are extended names.
  const std::pair<std::string TerminfoDescription::*, const char*> standard[] = {
      {&TerminfoDescription::clear_, clear_screen},
      {&TerminfoDescription::cup_, cursor_address},
      {&TerminfoDescription::home_, cursor_home},
      {&TerminfoDescription::cr_, carriage_return},
      {&TerminfoDescription::cuf1_, cursor_right},
      {&TerminfoDescription::cuf_, parm_right_cursor},
      {&TerminfoDescription::cub1_, cursor_left},
      {&TerminfoDescription::cub_, parm_left_cursor},
      {&TerminfoDescription::cud1_, cursor_down},
      {&TerminfoDescription::cud_, parm_down_cursor},
      {&TerminfoDescription::cuu1_, cursor_up},
      {&TerminfoDescription::cuu_, parm_up_cursor},
      {&TerminfoDescription::el_, clr_eol},
      {&TerminfoDescription::ech_, erase_chars},
      {&TerminfoDescription::csr_, change_scroll_region},
      {&TerminfoDescription::ind_, scroll_forward},
      {&TerminfoDescription::indn_, parm_index},
      {&TerminfoDescription::civis_, cursor_invisible},
      {&TerminfoDescription::cnorm_, cursor_normal},
      {&TerminfoDescription::sgr0_, exit_attribute_mode},
      {&TerminfoDescription::bel_, bell},
      {&TerminfoDescription::smkx_, keypad_xmit},
      {&TerminfoDescription::rmkx_, keypad_local},
  };
  for (auto [member, value] : standard) (*d).*member = WithoutPadding(value);
  d->cupForm_ = PlainForm::Of(d->cup_);
  d->cufForm_ = PlainForm::Of(d->cuf_);
  d->cubForm_ = PlainForm::Of(d->cub_);
  d->cudForm_ = PlainForm::Of(d->cud_);
  d->cuuForm_ = PlainForm::Of(d->cuu_);
  d->ss_ = StringCapability("Ss");
  d->se_ = StringCapability("Se");
  d->am_ = auto_right_margin > 0;
  d->xenl_ = eat_newline_glitch > 0;
  d->lines_ = std::max(CurrentLines(), 0);
  d->columns_ = std::max(CurrentColumns(), 0);
  d->glyphBytes_.reserve(3 * 256);
  for (size_t code = 0; code < 256; ++code) {
    d->glyphStart_[code] = static_cast<uint16_t>(d->glyphBytes_.size());
    AppendGlyph(d->glyphBytes_, static_cast<uint8_t>(code), utf8, bytes);
  }
  d->glyphStart_[256] = static_cast<uint16_t>(d->glyphBytes_.size());
  return d;
}

TerminfoDescription::~TerminfoDescription() { del_curterm(static_cast<TERMINAL*>(term_)); }

std::string TerminfoDescription::Expanded(const std::string& capability,
                                          const std::optional<PlainForm>& form, long first,
                                          long second) {
  if (!form) return WithParameters(capability, first, second);
  std::string out;
  form->Append(out, first, second);
  return out;
}

size_t TerminfoDescription::Measured(const std::string& capability,
                                     const std::optional<PlainForm>& form, long first,
                                     long second) {
  if (!form) return WithParameters(capability, first, second).size();
  return form->Length(first, second);
}

std::string TerminfoDescription::Step(const std::string& one, const std::string& many,
                                      const std::optional<PlainForm>& manyForm, int n) {
  if (manyForm && n > 1 && manyForm->Length(n, 0) > 0) {
    // More than one step by a plain capability that gives bytes: the parameterised move,
    // built at once.
    std::string parameterised;
    manyForm->Append(parameterised, n, 0);
    return parameterised;
  }
  std::string parameterised = Expanded(many, manyForm, n, 0);
  if (n == 1 && !one.empty() && (parameterised.empty() || one.size() <= parameterised.size())) {
    return one;
  }
  if (!parameterised.empty()) return parameterised;
  std::string repeated;
  for (int i = 0; i < n && !one.empty(); ++i) repeated += one;
  return repeated;
}

// Step(one, many, manyForm, n).size() for one step, or by a capability that is not
// plain.
size_t TerminfoDescription::OtherStepLength(const std::string& one, const std::string& many,
                                            const std::optional<PlainForm>& manyForm, int n) {
  size_t parameterised = Measured(many, manyForm, n, 0);
  if (n == 1 && !one.empty() && (parameterised == 0 || one.size() <= parameterised)) {
    return one.size();
  }
  if (parameterised > 0) return parameterised;
  return n > 0 ? one.size() * static_cast<size_t>(n) : 0;
}

std::string TerminfoDescription::CursorAddress(int row, int column) const {
  return Expanded(cup_, cupForm_, row - 1, column - 1);
}

// A cup's length is asked for every move weighed, far more often than a cup is sent.
size_t TerminfoDescription::CursorAddressLength(int row, int column) const {
  return Measured(cup_, cupForm_, row - 1, column - 1);
}

std::string TerminfoDescription::CursorRight(int n) const { return Step(cuf1_, cuf_, cufForm_, n); }
std::string TerminfoDescription::CursorLeft(int n) const { return Step(cub1_, cub_, cubForm_, n); }
std::string TerminfoDescription::CursorDown(int n) const { return Step(cud1_, cud_, cudForm_, n); }
std::string TerminfoDescription::CursorUp(int n) const { return Step(cuu1_, cuu_, cuuForm_, n); }
size_t TerminfoDescription::CursorRightLength(int n) const {
  return StepLength(cuf1_, cuf_, cufForm_, n);
}
size_t TerminfoDescription::CursorLeftLength(int n) const {
  return StepLength(cub1_, cub_, cubForm_, n);
}
size_t TerminfoDescription::CursorDownLength(int n) const {
  return StepLength(cud1_, cud_, cudForm_, n);
}
size_t TerminfoDescription::CursorUpLength(int n) const {
  return StepLength(cuu1_, cuu_, cuuForm_, n);
}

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
      // Se is used only together with Ss: without Ss no shape was ever set, so there is none to
      // undo.
      return ss_.empty() ? std::string() : se_;
  }
  return {};
}

// Asked of the database, of the current terminal: this one is made current for the
// lookup only when another one is.
std::string TerminfoDescription::KeyString(std::string_view name) const {
  TERMINAL* mine = static_cast<TERMINAL*>(term_);
  if (cur_term == mine) return StringCapability(std::string(name).c_str());
  TERMINAL* previous = set_curterm(mine);
  std::string value = StringCapability(std::string(name).c_str());
  set_curterm(previous);
  return value;
}

std::string TerminfoDescription::RestoreBytes() const {
  // Missing strings add nothing. SetRestoreBytes cuts at 255 bytes, so an overlong result would
  // lose its end, rmkx, first.
  return cnorm_ + CursorShapeString(CursorShape::StartUp) + sgr0_ + rmkx_;
}

}  // namespace z27::posix
