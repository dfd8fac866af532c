/*
 * Turns a terminal's size into a model 80 or 40 columns wide, either refusing small sizes or
 * raising them.
 */
#include "platform/screen_size.h"

#include <algorithm>

namespace z27 {

std::optional<ModelSize> ModelSizeFor(TerminalSize size) {
  if (size.columns < 40 || size.rows < 4) return std::nullopt;
  return ModelSize{size.columns >= 80 ? 80 : 40, std::min(size.rows, 255)};
}

ModelSize LineModelSizeFor(TerminalSize size) {
  return ModelSize{size.columns >= 80 ? 80 : 40, std::clamp(size.rows, 4, 255)};
}

}  // namespace z27
