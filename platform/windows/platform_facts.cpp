#include "platform/platform_facts.h"

namespace z27 {

// The compiler may name a source by a path with either separator.
std::string_view FileNameSeparators() { return "/\\"; }

}  // namespace z27
