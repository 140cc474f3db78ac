// The judge of the unit's CRITICAL records that run-unit.sh and the soak
// share (tools/critical-records.awk with tools/expected-critical.txt): run
// on logs written here, as the programs write them (colour codes, the
// fields "stamp|name|level|file|line|"text"").

#include "testsupport/Process.h"
#include "testsupport/TestRunRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// A std::string must not be built from a null pointer, so an unset variable gives an empty text,
// which the test checks before it builds any path from it.
std::string Source()
{
    const char* dir = std::getenv("UNIT_SOURCE_DIR");
    return dir != nullptr ? dir : "";
}

TEST(CriticalRecordsTest, OnlyTheRecordsTheListDoesNotNameAreUnexpected)
{
    ASSERT_FALSE(Source().empty()) << "run through ctest";
    testsupport::cTestRunRoot root;
    ASSERT_TRUE(root.Ok()) << root.Error();
    const std::string logs = root.Path() + "/main/logs";
    ASSERT_EQ(system(("mkdir -p '" + logs + "'").c_str()), 0);
    {
        // The inner block closes the three streams at its end, so that the records are written out
        // before awk reads the files.
        std::ofstream rackd(logs + "/Rackd.log");
        // The colour reset of one record stands at the start of the next line, so the codes come
        // before the stamp. The script has to drop them: the expected output starts at "102|".
        rackd << "\033[1;7m100|Rackd|CRITICAL|SdiSetStatus.cpp|47|\"Setting Option Card as ZORVIK Card on init.\"\n"
              << "\033[0m\033[1;33m101|Rackd|WARN|WxPlayer.cpp|73|\"HW Revision 1\"\n"
              << "\033[0m\033[1;7m102|Rackd|CRITICAL|FpgaCrossPointSwitch.cpp|23|\"Invalid Index for Slot(0) "
                 "ConnectorType(0) Cage(0) InputNo(0)\"\n"
              << "\033[0m\033[1;7m103|Rackd|CRITICAL|SdiSetStatus.cpp|47|\"Setting Option Card as ZORVIK Card on "
                 "init.\"\n";
        std::ofstream loudd(logs + "/Loudd.log");
        loudd << "104|Loudd|INFO|LouddMain.cpp|10|\"started\"\n"
              // The expected text from another program or file is not expected.
              << "105|Loudd|CRITICAL|SdiSetStatus.cpp|47|\"Setting Option Card as ZORVIK Card on init.\"\n";
        std::ofstream quiet(logs + "/Cardd.log");
        quiet << "106|Cardd|ERROR|Cardd.cpp|1|\"not critical\"\n";
    }
    // The script is given the run root so that it can name the logs relative to it, as in
    // "main/logs/Rackd.log".
    const std::string out =
        testsupport::OutputOf({"awk", "-v", "expected=" + Source() + "/tools/expected-critical.txt", "-v",
                               "root=" + root.Path(), "-f", Source() + "/tools/critical-records.awk",
                               logs + "/Cardd.log", logs + "/Loudd.log", logs + "/Rackd.log"});
    // One line per log with an unexpected record: name, unexpected count, expected count, then the
    // record. Rackd gives "1 2": record 102 is not on the list, 100 and 103 are. Cardd has no
    // CRITICAL record and gets no line.
    EXPECT_EQ(out, "main/logs/Loudd.log 1 0 105|Loudd|CRITICAL|SdiSetStatus.cpp|47|\"Setting Option Card as ZORVIK "
                   "Card on init.\"\n"
                   "main/logs/Rackd.log 1 2 102|Rackd|CRITICAL|FpgaCrossPointSwitch.cpp|23|\"Invalid Index for "
                   "Slot(0) ConnectorType(0) Cage(0) InputNo(0)\"\n");
}

} // namespace
