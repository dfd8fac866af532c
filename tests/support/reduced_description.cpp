/*
 * Wraps a full terminal description and withholds chosen capabilities. The methods here ask Lacks
 * first, then either pass the call on to the wrapped description or give an empty string or false.
 * TerminalReductions supplies named sets of capabilities for building such descriptions.
 */
#include "tests/support/reduced_description.h"

#include <algorithm>
#include <utility>

namespace z27 {

// Since the wrapped description may itself be a reduced one, reductions can be stacked, and what
// they lack adds up.
ReducedDescription::ReducedDescription(const TerminalDescription& full,
                                       std::vector<Capability> without)
    : full_(full), without_(std::move(without)) {}

// Order and duplicates in the list make no difference; an empty list takes nothing away.
bool ReducedDescription::Lacks(Capability capability) const {
  return std::find(without_.begin(), without_.end(), capability) != without_.end();
}

std::string ReducedDescription::CursorHome() const {
  return Lacks(Capability::CursorHome) ? "" : full_.CursorHome();
}
std::string ReducedDescription::CarriageReturn() const {
  return Lacks(Capability::CarriageReturn) ? "" : full_.CarriageReturn();
}
std::string ReducedDescription::CursorRight(int n) const {
  return Lacks(Capability::CursorRight) ? "" : full_.CursorRight(n);
}
std::string ReducedDescription::CursorLeft(int n) const {
  return Lacks(Capability::CursorLeft) ? "" : full_.CursorLeft(n);
}
std::string ReducedDescription::CursorDown(int n) const {
  return Lacks(Capability::CursorDown) ? "" : full_.CursorDown(n);
}
std::string ReducedDescription::CursorUp(int n) const {
  return Lacks(Capability::CursorUp) ? "" : full_.CursorUp(n);
}
std::string ReducedDescription::ClearToEndOfLine() const {
  return Lacks(Capability::ClearToEndOfLine) ? "" : full_.ClearToEndOfLine();
}
std::string ReducedDescription::EraseCharacters(int n) const {
  return Lacks(Capability::EraseCharacters) ? "" : full_.EraseCharacters(n);
}
std::string ReducedDescription::ScrollRegion(int top, int bottom) const {
  return Lacks(Capability::ScrollRegion) ? "" : full_.ScrollRegion(top, bottom);
}
// Both overloads go by the same capability, so the single and the counted scroll disappear
// together.
std::string ReducedDescription::ScrollForward() const {
  return Lacks(Capability::ScrollForward) ? "" : full_.ScrollForward();
}
std::string ReducedDescription::ScrollForward(int n) const {
  return Lacks(Capability::ScrollForward) ? "" : full_.ScrollForward(n);
}
// A reduction can only switch the flag off: where the wrapped description has no am, the answer is
// false whatever the list holds.
bool ReducedDescription::AutoRightMargin() const {
  return !Lacks(Capability::AutoRightMargin) && full_.AutoRightMargin();
}
bool ReducedDescription::EatNewlineGlitch() const {
  return !Lacks(Capability::EatNewlineGlitch) && full_.EatNewlineGlitch();
}

const std::vector<Reduction>& TerminalReductions() {
  using C = Capability;
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. The last entry also takes away home and carriage return, because those move the cursor
  // too.
  static const std::vector<Reduction> reductions = {
      {"no cub/cub1", {C::CursorLeft}},
      {"no cuf/cuf1", {C::CursorRight}},
      {"no cud/cud1", {C::CursorDown}},
      {"no cuu/cuu1", {C::CursorUp}},
      {"no csr", {C::ScrollRegion}},
      {"no el/ech", {C::ClearToEndOfLine, C::EraseCharacters}},
      {"am without xenl", {C::EatNewlineGlitch}},
      {"no am", {C::AutoRightMargin, C::EatNewlineGlitch}},
      {"cup the only move",
       {C::CursorLeft, C::CursorRight, C::CursorDown, C::CursorUp, C::CursorHome,
        C::CarriageReturn}},
  };
  return reductions;
}

}  // namespace z27
