#pragma once
// GoogleTest fixture: every test gets its own run root (see cTestRunRoot).
// Derive from it; fakes declared as members of the derived fixture are built
// after the root and destroyed before it.

#include "testsupport/TestRunRoot.h"

#include <gtest/gtest.h>

namespace testsupport {

class cRunRootTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mRunRoot.Ok()) << mRunRoot.Error(); }

    cTestRunRoot mRunRoot;
};

} // namespace testsupport
