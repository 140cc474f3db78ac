#pragma once
// The "Video Input" page (index 3) of a meter display: a transparent page
// through which the video plane shows, with a thin on-screen display over
// it (source name, SDI status, and for 2 s a source name chosen with an
// encoder) that hides itself after the delay the unit settings choose
// (mode 1: whenever video shows, 2: after 5 s, 3: after 10 s, other: never).
// Without video the page shows a fixed picture. GUI thread only.

#include "pages/PageBase.h"

#include <QTimer>

class QLabel;
class cJsonPublishFpAppSettings;
class cLabelMenu;
class cZmqQtPublisher;
struct PresetRecall_s;
struct RotaryEncEvent_t;
struct UnitSettings_s;

namespace barview {

class cPageVideoScreen : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kRotaryNameMs = 2000;
    static constexpr int kOsdShortMs = 5000;
    static constexpr int kOsdLongMs = 10000;

    explicit cPageVideoScreen(QWidget* parent = nullptr);
    ~cPageVideoScreen() override;

    // Creates the page's writer on the instance's publisher.
    void SetPublisher(cZmqQtPublisher* publisher);

    cLabelMenu* SourceLabel() const { return mpSourceLabel; }
    cLabelMenu* StatusLabel() const { return mpStatusLabel; }
    cLabelMenu* RotaryLabel() const { return mpRotaryLabel; }
    QLabel* Picture() const { return mpPicture; }
    bool IsVideoEnabled() const { return mbVideoEnabled; }
    int OsdMode() const { return miOsdMode; }
    bool IsRotaryTimerRunning() const { return mRotaryTimer.isActive(); }
    bool IsOsdTimerRunning() const { return mOsdTimer.isActive(); }
    int OsdTimerInterval() const { return mOsdTimer.interval(); }

signals:
    void sigShowVideo(bool bShow);

public slots:
    void sltSourceRecalled(const PresetRecall_s* recall);
    void sltSetSDIStatus(const char* status);
    void sltVideoStatus(bool enabled);
    void sltSetParamRotarySourceName(const char* name);
    void sltSetUnitSettings(UnitSettings_s* settings, uint page);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* event);
    void sltHideShowLabels();
    void sltHideOSD();
    void sltShowVideo();
    void sltCancelExit();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void ShowOsd();
    // Starts the on-screen display's timer by mode, or in mode 1 hides the
    // labels while video shows.
    void ApplyOsdMode();
    void SetBackground();
    void ShowOsdLabels(bool show);

    bool mbHidden = true;
    bool mbHeld = false;
    bool mbPushSeen = false;
    bool mbVideoEnabled = false;
    int miOsdMode = 0;
    QTimer mRotaryTimer;
    QTimer mOsdTimer;
    cJsonPublishFpAppSettings* mpAppSettings = nullptr;
    cLabelMenu* mpSourceLabel = nullptr;
    cLabelMenu* mpStatusLabel = nullptr;
    cLabelMenu* mpRotaryLabel = nullptr;
    QLabel* mpPicture = nullptr;
};

} // namespace barview
