#pragma once
// The "Video Input" page (index 3) of a meter display: the shared video page
// (see cVideoPageBase) made transparent itself, painting only the display
// background, with the knob's push and hold leaving it for the menu.
// GUI thread only.

#include "pages/VideoPageBase.h"

class cJsonPublishFpAppSettings;
class cZmqQtPublisher;
struct RotaryEncEvent_t;
struct UnitSettings_s;

namespace barview {

class cPageVideoScreen : public cVideoPageBase
{
    Q_OBJECT

public:
    explicit cPageVideoScreen(QWidget* parent = nullptr);
    ~cPageVideoScreen() override;

    // Creates the page's writer on the instance's publisher.
    void SetPublisher(cZmqQtPublisher* publisher);

public slots:
    void sltSetUnitSettings(UnitSettings_s* settings, uint page);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* event);
    void sltShowVideo();
    void sltCancelExit();

private:
    bool mbHeld = false;
    bool mbPushSeen = false;
    cJsonPublishFpAppSettings* mpAppSettings = nullptr;
};

} // namespace barview
