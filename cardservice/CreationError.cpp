/*
 * Reports a failed singleton creation by printing the exception text to stderr.
 */
#include "cardservice/CreationError.h"

#include <cstdio>

namespace cardd {

void PrintCreationException(const char* what)
{
    std::fprintf(stderr, "Exception %s\n", what);
}

} // namespace cardd
