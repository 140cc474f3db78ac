#pragma once
// What the card's singletons do when their creation throws: the text goes
// to standard error ("Exception <what>") and no instance is kept, so
// start-up stops at the missing object.

namespace cardd {

void PrintCreationException(const char* what);

} // namespace cardd
