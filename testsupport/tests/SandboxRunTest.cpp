// testsupport/sandbox-run as a process: what it sets up and what it passes on.
#include "testsupport/Process.h"
#include "testsupport/TestRunRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// What one run left behind; status stays empty if the script could not be started or had not ended
// within the 20 s allowed.
struct Outcome
{
    std::optional<ExitStatus> status;
    std::string out;
    std::string err;
};

// Puts the script's path before args, so these hold the script's own options followed by the
// command to run. Entries in env follow cProcess's rules.
Outcome SandboxRun(std::vector<std::string> args, std::vector<std::string> env = {})
{
    args.insert(args.begin(), UNIT_SANDBOX_RUN);
    cProcess::Options options;
    options.env = env;
    cProcess p;
    Outcome run;
    if (!p.Start(args, options))
        return run;
    run.status = p.WaitExit(Millis(20000));
    run.out = p.Stdout();
    run.err = p.Stderr();
    return run;
}

// With -o each address takes one line that begins with its interface, which lets the tests search
// for interface and address as one text.
const char* kShowAddresses = "ip -o -4 addr show";

} // namespace

TEST(SandboxRun, PutsTheBoardAddressesOnLoopbackInAPrivateNamespace)
{
    // $UNIT_SANDBOX is expanded by the shell inside the sandbox, so the output shows the value
    // that the command itself was given.
    Outcome run = SandboxRun({"/bin/sh", "-c", std::string("echo mode=$UNIT_SANDBOX; ") + kShowAddresses});
    ASSERT_TRUE(run.status);
    // Exit 77 is the script's word for "no namespace here", so it is tested before the clean exit
    // and turns into a skip with the script's reason.
    if (run.status->code == 77)
        GTEST_SKIP() << run.err;
    ASSERT_TRUE(run.status->CleanExit()) << run.err;
    EXPECT_NE(run.out.find("mode=loopback"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("lo    inet 169.254.2.2/32"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("lo    inet 169.254.2.3/32"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("lo    inet 127.0.0.1/8"), std::string::npos) << "lo is up: " << run.out;
}

TEST(SandboxRun, VethPutsTheAddressesOnAPair)
{
    Outcome run = SandboxRun({"--veth", "/bin/sh", "-c", std::string("echo mode=$UNIT_SANDBOX; ") + kShowAddresses});
    ASSERT_TRUE(run.status);
    if (run.status->code == 77)
        GTEST_SKIP() << run.err;
    ASSERT_TRUE(run.status->CleanExit()) << run.err;
    EXPECT_NE(run.out.find("mode=veth"), std::string::npos) << run.out;
    // The /16 puts both ends in one subnet, unlike the /32 addresses on loopback.
    EXPECT_NE(run.out.find("unit0    inet 169.254.2.2/16"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("unit1    inet 169.254.2.3/16"), std::string::npos) << run.out;
}

TEST(SandboxRun, PassesTheCommandsExitStatusAndSignal)
{
    Outcome run = SandboxRun({"/bin/sh", "-c", "exit 3"});
    ASSERT_TRUE(run.status);
    if (run.status->code == 77)
        GTEST_SKIP() << run.err;
    EXPECT_EQ(run.status->code, 3);

    // The first run has shown that a namespace can be made, so no second skip test follows. The
    // signal must come through as a signal, not as a shell's exit code 137 (128 + 9).
    run = SandboxRun({"/bin/sh", "-c", "kill -KILL $$"});
    ASSERT_TRUE(run.status);
    EXPECT_FALSE(run.status->exited);
    EXPECT_EQ(run.status->signal, SIGKILL);
}

TEST(SandboxRun, SkipsWithAReasonWhenNoNamespaceCanBeMade)
{
    // A stand-in for unshare that always fails: neither root's nor the
    // user-namespace way works.
    Outcome run = SandboxRun({"/bin/sh", "-c", "echo ran"}, {"UNIT_SANDBOX_UNSHARE=false"});
    ASSERT_TRUE(run.status);
    EXPECT_EQ(run.status->code, 77);
    // Empty output proves that the command was not simply run without its sandbox, as "ran" would
    // then show.
    EXPECT_EQ(run.out, "") << "the command must not run";
    EXPECT_NE(run.err.find("sandbox-run: skipped: no private network namespace"), std::string::npos)
        << run.err;
}

TEST(SandboxRun, AnUnprivilegedUserGetsAUserNamespace)
{
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to become an unprivileged user";
    // The checkout may lie in a folder only root can enter (/root): the
    // unprivileged user runs a copy of the script from a folder open to all.
    char folder[] = "/tmp/sbr-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string script = std::string(folder) + "/sandbox-run";
    {
        // The block closes both files before the copy is run: the text must be flushed, and Linux
        // refuses to execute a file still open for writing.
        std::ifstream in(UNIT_SANDBOX_RUN, std::ios::binary);
        std::ofstream out(script, std::ios::binary);
        out << in.rdbuf();
    }
    // mkdtemp makes the folder for its owner alone, so it has to be opened before another user can
    // reach the script. The result is kept rather than asserted, since a failed ASSERT would
    // return here and leave the folder behind.
    const bool shared = chmod(folder, 0755) == 0 && chmod(script.c_str(), 0755) == 0;
    cProcess p;
    const bool started = shared && p.Start({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups", script, "/bin/sh", "-c",
                                          kShowAddresses});
    auto status = started ? p.WaitExit(Millis(20000)) : std::nullopt;
    // Removed after the wait, because the shell may still be reading the script while it runs, and
    // before the first ASSERT or skip, which would leave the function.
    RemoveTree(folder);
    ASSERT_TRUE(started) << p.StartError();
    ASSERT_TRUE(status);
    if (status->code == 77)
        GTEST_SKIP() << "user namespaces unavailable here: " << p.Stderr();
    ASSERT_TRUE(status->CleanExit()) << p.Describe();
    EXPECT_NE(p.Stdout().find("169.254.2.2/32"), std::string::npos) << p.Stdout();
}

TEST(SandboxRun, RefusesAMissingCommand)
{
    Outcome run = SandboxRun({});
    ASSERT_TRUE(run.status);
    // Exit 2 marks wrong usage, distinct from the 77 of a skip, so a malformed call cannot pass
    // for a machine without namespaces.
    EXPECT_EQ(run.status->code, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
}
