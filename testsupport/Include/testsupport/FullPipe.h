#pragma once
// A console whose reader stalls, for the tests and their probes: a pipe
// made full, so that every write to it through its own descriptors blocks.
// A library of its own, so that a probe needs nothing else of testsupport.

namespace testsupport {

// Shrinks the pipe whose write end is `writeEnd` to a page and fills it
// through a descriptor of its own that does not wait (`writeEnd` and every
// other descriptor of the pipe keep their flags, and wait). The bytes it
// took, or -1.
long FillPipe(int writeEnd);

} // namespace testsupport
