// The parameters of a terminfo control string put in by the program itself, for the
// plain forms that nearly every terminal's cursor moves use: %p1 to %p9 (push a
// parameter), %d (pop it and write it in decimal), %i (count the first two parameters
// from 1, once), %% and literal text, which spares the terminal database's general
// evaluator (tparm) the strings the renderer asks for; any other form is left to it.
#pragma once

#include <string>
#include <string_view>

namespace z27::posix {

// The capability (without padding) with its parameters `first` and `second` (the
// others 0) put in, as tparm puts them in, into `out`. False, with `out` unspecified,
// when the capability uses a form beyond the plain ones: tparm must then do it.
bool ExpandPlainParameters(std::string_view capability, long first, long second, std::string& out);

}  // namespace z27::posix
