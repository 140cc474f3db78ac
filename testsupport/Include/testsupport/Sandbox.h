#pragma once
// In-process check for the network sandbox that testsupport/sandbox-run
// provides (private network namespace with the boards' addresses local).

#include <cstdlib>
#include <string>

namespace testsupport {

// True when 169.254.2.2 and 169.254.2.3 can both be bound here. Otherwise
// false, with the reason in *reason when given.
bool SandboxActive(std::string* reason = nullptr);

} // namespace testsupport

// In a GoogleTest body or SetUp: skip the test, with the reason, when it does
// not run inside the sandbox (register it with unit_add_test(... SANDBOX)).
#define UNIT_REQUIRE_SANDBOX()                                                 \
    do {                                                                       \
        std::string unitSandboxReason_;                                        \
        if (!::testsupport::SandboxActive(&unitSandboxReason_))                \
            GTEST_SKIP() << unitSandboxReason_;                                \
    } while (0)

// As UNIT_REQUIRE_SANDBOX, and the sandbox in its veth mode (sandbox-run
// --veth): WebRTC's ICE gathers no candidates on a loopback interface.
#define UNIT_REQUIRE_VETH_SANDBOX()                                            \
    do {                                                                       \
        UNIT_REQUIRE_SANDBOX();                                                \
        const char* unitSandboxMode_ = std::getenv("UNIT_SANDBOX");            \
        if (unitSandboxMode_ == nullptr || std::string(unitSandboxMode_) != "veth") \
            GTEST_SKIP() << "needs the sandbox's veth mode (ICE gathers no loopback candidates)"; \
    } while (0)
