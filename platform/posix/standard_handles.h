// The standard handles of a POSIX process: input 0, output 1 and error 2.
#pragma once

namespace z27::posix {

// Opens /dev/null onto each of the descriptors 0, 1 and 2 that is closed: for reading
// onto 0, for writing onto 1 and 2. Called first thing, before anything else is opened,
// so that no file the program opens (the terminal above all) takes the place of a
// standard handle: a closed output then behaves as output into /dev/null, a closed
// input as empty input.
void OpenClosedStandardHandles();

}  // namespace z27::posix
