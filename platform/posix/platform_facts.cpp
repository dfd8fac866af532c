/*
 * Supplies the POSIX answer: the slash alone separates file names.
 */
#include "platform/platform_facts.h"

namespace z27 {

std::string_view FileNameSeparators() { return "/"; }

}  // namespace z27
