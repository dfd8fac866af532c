// Taking the item out of an answer line: the one value that the answer line gives.
//
// The item is either a quoted text (everything between a double quote and the next,
// or the end of the line) or a plain text up to a comma or the end of the line with
// its trailing spaces removed. A line that holds anything after its item (a comma
// outside quotes, or a non-blank character after the closing quote) holds more than
// one item and must be typed again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace z27 {

// The item of `line`, letter case unchanged (0 to line.size() bytes; an empty line, a
// line of blanks, "" and a lone " give the empty text). Nothing when the line holds
// more than one item.
std::optional<std::string> TakeAnswerItem(std::string_view line);

}  // namespace z27
