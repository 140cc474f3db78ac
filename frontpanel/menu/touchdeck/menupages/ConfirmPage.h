#pragma once
// A Yes/No confirmation page whose "Yes" sends one system command and
// turns the page into a waiting screen that cannot be left (the unit
// restarts): the base of the Factory Reset and System Reboot pages. "No"
// and "Back" send nothing and return to the System Options page. Nothing is
// sent without "Yes". The page's own command publisher is made by
// InitPublisher (the main window calls it at start-up). GUI thread only.

#include "pages/PageBase.h"

#include <memory>

class cButtonMain;
class cButtonStyled;
class cJsonPublishSysCommands;
class cLabelStyled;

namespace touchdeck {

class cConfirmPage : public cPageBase
{
    Q_OBJECT

public:
    struct Texts_s
    {
        const char* title;
        const char* question; // rich text of our own
        const char* waitText; // rich text of our own
        int messageY;
        const char* connectFailure;
    };

    cConfirmPage(QWidget* parent, const Texts_s& texts);
    ~cConfirmPage() override;
    void InitPublisher();

    bool Waiting() const { return mbWaiting; }
    cLabelStyled* Message() const { return mpMessage; }
    cButtonMain* BackButton() const { return mpBack; }
    cButtonStyled* YesButton() const { return mpYes; }
    cButtonStyled* NoButton() const { return mpNo; }

protected slots:
    void sltCancelExit();

protected:
    // Hides the buttons and shows the wait text.
    void EnterWaiting();
    // The page's command publisher; null before InitPublisher.
    cJsonPublishSysCommands* Commands() const { return mpCommands.get(); }
    // "Yes" pressed.
    virtual void Confirmed() = 0;

private:
    const char* msWaitText;
    const char* msConnectFailure;
    bool mbWaiting = false;
    cLabelStyled* mpMessage = nullptr;
    cButtonMain* mpBack = nullptr;
    cButtonStyled* mpYes = nullptr;
    cButtonStyled* mpNo = nullptr;
    std::unique_ptr<cJsonPublishSysCommands> mpCommands;
};

} // namespace touchdeck
