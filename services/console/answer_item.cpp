#include "services/console/answer_item.h"

namespace z27 {
namespace {

// Blanks before an item and after a closing quote: space, tab and line feed.
size_t SkipBlanks(std::string_view line, size_t at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\n')) ++at;
  return at;
}

std::optional<std::string> QuotedItem(std::string_view line, size_t open) {
  size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return std::string(line.substr(open + 1));
  if (SkipBlanks(line, close + 1) != line.size()) return std::nullopt;
  return std::string(line.substr(open + 1, close - open - 1));
}

std::optional<std::string> PlainItem(std::string_view line, size_t start) {
  // A comma ends the item, and the line must end with the item.
  if (line.find(',', start) != std::string_view::npos) return std::nullopt;
  size_t end = line.size();
  while (end > start && line[end - 1] == ' ') --end;  // the space character only
  return std::string(line.substr(start, end - start));
}

}  // namespace

std::optional<std::string> TakeAnswerItem(std::string_view line) {
  size_t start = SkipBlanks(line, 0);
  if (start < line.size() && line[start] == '"') return QuotedItem(line, start);
  return PlainItem(line, start);
}

}  // namespace z27
