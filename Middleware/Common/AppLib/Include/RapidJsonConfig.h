#pragma once
// Included before every RapidJSON header (forced by the build). Documents come
// from outside the programs, so a failed internal check of RapidJSON throws
// instead of aborting; the message boundary catches and logs it.

#include <stdexcept>

#define RAPIDJSON_ASSERT(x)                                                    \
    do {                                                                       \
        if (!(x))                                                              \
            throw std::runtime_error("json check failed: " #x);               \
    } while (0)
#define RAPIDJSON_HAS_STDSTRING 1
