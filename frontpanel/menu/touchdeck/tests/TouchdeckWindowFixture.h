#pragma once
// The menu program's whole window for widget tests: the pictures its pages
// load copied under the test's run root, a fake window system that puts the
// window in front, and the window's own connections made as the program
// makes them. Derived fixtures call SetUp first and stop on its failure.

#include "shell/MainWindow.h"

#include "FakeWindowSystem.h"
#include "PanelImages.h"
#include "Singleton.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <memory>

class cTouchdeckWindowFixture : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        fptest::CopyPanelImages(QStringLiteral(FP_IMAGE_ROOT "/home/tamsk/mainboard/app/bin/Images"),
                                QString::fromStdString(mRunRoot.Under("/home/tamsk/mainboard/app/bin/Images")));
        mWindows = fptest::cFakeWindowSystem::Install();
        mWindow = std::make_unique<touchdeck::MainWindow>();
        ASSERT_TRUE(mWindow->MainConnectSignals());
        mWindows->SetInFront(mWindow.get(), true);
    }
    void TearDown() override
    {
        mWindow.reset();
        SingletonRegistry::ResetAll();
    }

    fptest::cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<touchdeck::MainWindow> mWindow;
};

// Every page the menu information can lock, by the name the server gives it.
inline const char* const kLockablePageNames[] = {
    "Loudness Menu", "Source Select",  "All Presets",    "Preset Favorites", "Unit Settings",
    "System Options", "Loudness Meter", "Loudness Settings", "Meter Scales",  "Analog Config",
    "Network Settings", "System Details", "Factory Reset", "System Update",    "System Reboot",
    "Speaker Options", "Unit Config",    "Phase Config",    "HDMI Settings",    "Passcode Settings"};
