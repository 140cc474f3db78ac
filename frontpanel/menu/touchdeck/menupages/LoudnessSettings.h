#pragma once
// The "Loudness Settings" page (page 9): the loudness configuration the
// application server set last (standard, reference, LRA window, loudness
// window) and the two settings the operator may change here, the alarm
// (Over, Under, Both, Off) and the monitoring mode (Manual, Continuous). A
// change is sent at once ("FpSetLoudnessConfiguration", the whole kept
// configuration with the change) and handed to the Loudness Meter page by
// sigFpLoudConfig. A configuration that echoes the front panel's own
// request is ignored. Records passed in are copied. GUI thread only.

#include "pages/PageBase.h"

#include "JsonPublishLoudness.h"
#include "LoudnessRecords.h"

#include <array>

class QLabel;
class cButtonMain;
class cOptionButtonGroup;

namespace touchdeck {

class cLoudnessSettings : public cPageBase
{
    Q_OBJECT

public:
    enum Value_e { kStandard = 0, kReference = 1, kLraWindow = 2, kWindow = 3 };

    explicit cLoudnessSettings(QWidget* parent = nullptr);

    // "1 Sec", "%1 Secs", "1 Min", "%1 Mins", "1 Hour", "2 Hours", "3 Hours"
    // or empty.
    static QString LraWindowText(uint32_t seconds);
    // "1 Sec", "%1 Secs", "1 Min", "%1 Mins", "2 Hrs" or empty.
    static QString WindowTimeText(uint16_t seconds);

    const LoudnessConfig_t& Config() const { return mConfig; }
    QLabel* Value(int row) const { return mValues[static_cast<size_t>(row)]; }
    cOptionButtonGroup* AlarmGroup() const { return mpAlarm; }
    cOptionButtonGroup* ModeGroup() const { return mpMode; }
    cButtonMain* BackButton() const { return mpBack; }

signals:
    void sigFpLoudConfig(LoudnessConfig_t* pConfig);

public slots:
    void sltSetLoudnessConfig(LoudnessConfig_t* pConfig);
    void sltCancelExit();
    void sltAlarmBtnClicked(int id);
    void sltRecordingBtnClicked(int id);

private:
    void BuildWidgets();
    void ShowConfig();
    void SendConfig();

    LoudnessConfig_t mConfig{};
    cButtonMain* mpBack = nullptr;
    cOptionButtonGroup* mpAlarm = nullptr;
    cOptionButtonGroup* mpMode = nullptr;
    std::array<QLabel*, 4> mValues{};
    cJsonPublishLoudness mPublisher;
};

} // namespace touchdeck
