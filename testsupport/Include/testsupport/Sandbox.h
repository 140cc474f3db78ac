#pragma once
// In-process check for the network sandbox that testsupport/sandbox-run
// provides (private network namespace with the boards' addresses local, or,
// in its card-host mode, the main board's here and the analysis card a host
// of its own).

#include <cstdlib>
#include <string>

namespace testsupport {

// True when 169.254.2.2 and 169.254.2.3 can both be bound here (in the
// card-host mode, 169.254.2.2 here and the card's address in its own
// namespace). Otherwise false, with the reason in *reason when given.
bool SandboxActive(std::string* reason = nullptr);

// The analysis card's network namespace (a file for cProcess::Options::netns)
// in the card-host sandbox (sandbox-run --card-host): the card's programs
// run there, a host of their own at 169.254.2.3 joined to the main board's
// 169.254.2.2 by a veth pair, as on the unit. Empty in the other modes, where
// they run beside the main board's.
std::string CardNetns();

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

// As UNIT_REQUIRE_SANDBOX, and the sandbox in its card-host mode: the test
// needs the card's programs to reach the main board's as another host.
#define UNIT_REQUIRE_CARD_HOST_SANDBOX()                                       \
    do {                                                                       \
        UNIT_REQUIRE_SANDBOX();                                                \
        if (::testsupport::CardNetns().empty())                                \
            GTEST_SKIP() << "needs the sandbox's card-host mode (sandbox-run --card-host)"; \
    } while (0)
