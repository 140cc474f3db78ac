#pragma once
// Page 1 of the Dolby meter program: showing it hands the screen back to the
// meter displays ("Switch" to Barview) and leaves the Dolby program.

#include "pages/PageBase.h"

class cJsonPublishFpAppSettings;
class cZmqQtPublisher;

class cPageAudioMeters : public cPageBase
{
    Q_OBJECT

public:
    explicit cPageAudioMeters(QWidget* parent = nullptr);

    void InitPublisher(cZmqQtPublisher* publisher);

signals:
    void sigMinimizeApp();

protected:
    // With a publisher: asks to minimise, sends the switch, leaves to the
    // main menu (which the window turns into minimised on page 2).
    void showEvent(QShowEvent* event) override;

private:
    cJsonPublishFpAppSettings* mpPublisher = nullptr;
};
