// Facts of the platform that shared code takes as plain values rather than as
// operations of an interface. Each platform defines them in a source of its own
// (platform/posix/platform_facts.cpp, platform/windows/platform_facts.cpp); a platform
// that lacks one does not link.
#pragma once

#include <string_view>

namespace z27 {

// The characters at which the path of a source file, as the compiler names it, is cut
// to the file's name, so that the run-time error place does not depend on where the
// tree was built: "/" on POSIX; "/" and "\" on Windows.
std::string_view FileNameSeparators();

}  // namespace z27
