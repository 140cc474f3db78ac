// unit-services as the unit's programs meet it: a subscriber on each of the
// services' endpoints in the main board's message folder, connected before
// the stand-in binds them (as the programs are started before it), gets the
// settings and the installed version unasked, and each command written to
// the stand-in's pipe arrives as its document on its service's endpoint:
// the GPI handler's volume and requests, a notification, an install message.

#include "JsonParseAppSettings.h"
#include "JsonParseNotifMessages.h"
#include "JsonParseSystemUpdate.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using testsupport::Millis;
using testsupport::Received_t;

namespace {

// The upper limit of a wait, 20 s. A wait whose condition is met ends earlier, so a generous limit
// costs time only when something fails.
const Millis kTimeout(20000);

// Every test gets its own run root, its own services process and empty recorders, so messages of
// one test cannot count in another. A command goes in through the pipe and is judged by what a
// recorder then holds or by what the process prints.
class ServicesProcessTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        // Must come first: the pipe's path is built from the run root on the next line.
        cRunRootTest::SetUp();
        msPipe = mRunRoot.Path() + "/services";
        // The installer and the install handler publish under the same topic and differ only in
        // their endpoint. Each has its own recorder, so a document sent to the wrong one shows.
        const struct
        {
            testsupport::cSubRecorder* recorder;
            const char* endpoint;
            std::vector<std::string> topics;
        } subscribers[] = {
            {&mGpi, mqnames::kGpiCmdHandlerPub,
             {mqnames::kTopicGPIVolumeSettings, mqnames::kTopicGPIMuteReq, mqnames::kTopicGPIUnmuteReq,
              mqnames::kTopicGPIDimReq, mqnames::kTopicGPIUndimReq}},
            {&mNotification, mqnames::kNotificationPub, {mqnames::kTopicAppNotification}},
            {&mInstaller, mqnames::kSwInstallerPub, {mqnames::kTopicSiSystemUpdate}},
            {&mInstallHandler, mqnames::kSwInstallHandlerPub, {mqnames::kTopicSiSystemUpdate}},
            {&mSettings, mqnames::kSysSettings, {mqnames::kTopicSysNetworkSettings, mqnames::kTopicSysSoftwareSettings}},
        };
        for (const auto& s : subscribers)
            ASSERT_TRUE(s.recorder->Start({MqIpcEndpoint(s.endpoint)}, s.topics)) << s.endpoint;
        // The loopback interface is chosen because its address is known on any machine, which lets
        // a test compare the network settings with a fixed text.
        ASSERT_TRUE(mServices.Start({SERVICES_EXE, "--control", msPipe, "--iface", "lo"})) << mServices.StartError();
        // Commands wait for this line: before the process reads its pipe, Command could not open
        // it for writing.
        ASSERT_TRUE(mServices.WaitForOutput("unit-services: listening", kTimeout)) << mServices.Describe();
    }

    // Runs after a failed SetUp as well. If no signal could be sent there is no exit to wait for,
    // hence the condition.
    void TearDown() override
    {
        // A stop request ends it cleanly.
        if (mServices.Signal(SIGTERM)) {
            const auto status = mServices.WaitExit(kTimeout);
            EXPECT_TRUE(status.has_value() && status->CleanExit()) << mServices.Describe();
        }
    }

    // True means that the whole line is in the pipe, not that it was carried out. Callers learn
    // that from a recorder or from the process's output.
    bool Command(const std::string& line)
    {
        // Without O_NONBLOCK, opening a pipe that has no reader would block the test. With it the
        // open fails at once and the caller gets false.
        const int fd = open(msPipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The newline ends the command. It goes out in the same write as the words, so the reader
        // does not get a line in two pieces from here.
        const std::string text = line + "\n";
        const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        return ok;
    }

    // Writes the command until the recorder holds a message of the topic
    // whose body satisfies check; that body, or empty.
    std::string CommandUntil(const std::string& line, testsupport::cSubRecorder& recorder, const std::string& topic,
                             const std::function<bool(const std::string&)>& check)
    {
        // Filled by the lambda below as a side effect of its search; it stays empty when the time
        // runs out.
        std::string body;
        const auto seen = [&] {
            // The search starts at the oldest message, so one that came before this command counts
            // too. Where a topic may already have been published, check has to tell the new body
            // from the old.
            for (const Received_t& m : recorder.Messages()) {
                // A message is two frames, the topic and then the body. The size is tested before
                // frames[1] is touched.
                if (m.Topic() == topic && m.frames.size() == 2 && check(m.frames[1])) {
                    body = m.frames[1];
                    return true;
                }
            }
            return false;
        };
        // The line is written again every 300 ms until the message is seen, so it may be carried
        // out more than once: use it for commands that bear repeating, and do not count their
        // messages. EXPECT is used because gtest's ASSERT cannot stand in a function that returns
        // a value.
        EXPECT_TRUE(testsupport::ResendUntil([&] { EXPECT_TRUE(Command(line)); }, seen, kTimeout, Millis(300)))
            << line << "\n" << mServices.Describe();
        return body;
    }

    std::string msPipe;
    testsupport::cSubRecorder mGpi, mNotification, mInstaller, mInstallHandler, mSettings;
    testsupport::cProcess mServices;
};

// Waits up to kTimeout for the topic and tells only whether it came; a test that needs the body
// fetches the message itself.
bool HasTopic(const testsupport::cSubRecorder& recorder, const std::string& topic)
{
    return recorder.WaitFor([&](const Received_t& m) { return m.Topic() == topic; }, kTimeout).has_value();
}

TEST_F(ServicesProcessTest, SettingsAndInstalledVersionArriveUnasked)
{
    ASSERT_TRUE(HasTopic(mSettings, mqnames::kTopicSysNetworkSettings)) << mServices.Describe();
    ASSERT_TRUE(HasTopic(mSettings, mqnames::kTopicSysSoftwareSettings));
    const auto network = mSettings.WaitFor(
        [](const Received_t& m) { return m.Topic() == mqnames::kTopicSysNetworkSettings; }, kTimeout);
    // The loopback interface's address.
    EXPECT_NE(network->frames.at(1).find(R"("IpAddress":"127.0.0.1")"), std::string::npos) << network->frames.at(1);

    const auto installed = mInstaller.WaitFor(
        [](const Received_t& m) { return m.Topic() == mqnames::kTopicSiSystemUpdate; }, kTimeout);
    ASSERT_TRUE(installed.has_value());
    SystemUpdate_t update{};
    cJsonParseSystemUpdate parser;
    ASSERT_EQ(parser.ParseSUPackage(installed->frames.at(1).c_str(), &update), 0);
    // The version is the process's own, so the test asks only that there is one.
    EXPECT_STRNE(update.Version, "");
    EXPECT_EQ(update.PackageCount, 0);
    // Nothing is published where nobody asked for it.
    EXPECT_EQ(mGpi.Size(), 0u);
    EXPECT_EQ(mNotification.Size(), 0u);
    // The installed version went out under this recorder's topic, but on the installer's endpoint,
    // so nothing may have arrived here.
    EXPECT_EQ(mInstallHandler.Size(), 0u);
}

TEST_F(ServicesProcessTest, GpiVolumeAndRequestsArriveOnTheGpiHandlersEndpoint)
{
    // Any body will do for the check, since nothing is published on this topic before the command;
    // the parser below judges its content.
    const std::string volume = CommandUntil("gpi-volume 40", mGpi, mqnames::kTopicGPIVolumeSettings,
                                            [](const std::string&) { return true; });
    cVolumeSettingsParser parser;
    ASSERT_TRUE(parser.ParseVolumeSettings(volume.c_str())) << volume;
    EXPECT_EQ(parser.muValue, 409u); // 40 % of the 10-bit register's 1023
    EXPECT_FALSE(parser.mbMute);
    for (const auto& [word, topic] :
         {std::pair{"mute", mqnames::kTopicGPIMuteReq}, std::pair{"unmute", mqnames::kTopicGPIUnmuteReq},
          std::pair{"dim", mqnames::kTopicGPIDimReq}, std::pair{"undim", mqnames::kTopicGPIUndimReq}}) {
        // The body is dropped. A request that does not arrive under its own topic is already
        // reported inside CommandUntil.
        CommandUntil(std::string("gpi ") + word, mGpi, topic, [](const std::string&) { return true; });
    }
}

TEST_F(ServicesProcessTest, NotificationAndInstallMessageArriveOnTheirServicesEndpoints)
{
    const std::string notice = CommandUntil("notify critical Power supply 2 failed", mNotification,
                                            mqnames::kTopicAppNotification, [](const std::string&) { return true; });
    Notification_s shown{};
    cJsonParseNotifMessages parser;
    ASSERT_EQ(parser.ParseNotificationMessages(notice.c_str(), &shown), 0) << notice;
    EXPECT_EQ(shown.Level, 50);
    EXPECT_STREQ(shown.Msg, "Power supply 2 failed");

    // Unlike the installed version, which comes from the installer, a message of a running
    // installation comes from the install handler's endpoint.
    const std::string message = CommandUntil("install-message Copying package", mInstallHandler,
                                             mqnames::kTopicSiSystemUpdate, [](const std::string&) { return true; });
    SystemUpdate_t update{};
    cJsonParseSystemUpdate updateParser;
    ASSERT_EQ(updateParser.ParseSUPackage(message.c_str(), &update), 0);
    EXPECT_STREQ(update.Message, "Copying package");
}

TEST_F(ServicesProcessTest, AWrongCommandIsAnsweredAndChangesNothing)
{
    // Written once, without resending: the answer is a line of the process's output and does not
    // depend on a subscriber being connected.
    ASSERT_TRUE(Command("volume 40"));
    ASSERT_TRUE(mServices.WaitForOutput("not a command: \"volume 40\"", kTimeout)) << mServices.Describe();
    // A good command after the wrong one shows that the process still reads its pipe. Lines are
    // read in the order they were written, so once this one is done the wrong one has been dealt
    // with, and the counts below mean something.
    ASSERT_TRUE(Command("gpi dim"));
    ASSERT_TRUE(mServices.WaitForOutput("gpi dim: done", kTimeout));
    // The GPI recorder is left out because the dim request may have reached it.
    EXPECT_EQ(mNotification.Size(), 0u);
    EXPECT_EQ(mInstallHandler.Size(), 0u);
}

} // namespace
