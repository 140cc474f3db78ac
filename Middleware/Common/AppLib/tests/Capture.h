#pragma once
// Captures what a call prints on standard output.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace applibtest {

inline std::string StdoutOf(const std::function<void()>& call)
{
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    call();
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

} // namespace applibtest
