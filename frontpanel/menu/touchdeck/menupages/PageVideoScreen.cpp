/*
 * Keeps the style sheet of the host window in step with the video background: ShowBackground
 * restyles that window first and then lets the base page follow, and hiding the page takes the
 * same path with video off.
 */
#include "PageVideoScreen.h"

#include "widgets/LabelMenu.h"

namespace touchdeck {

namespace {

constexpr const char* kBlackSheet = "background-color: rgba(0, 0, 0, 100%);";
constexpr const char* kTransparentSheet = "background-color: transparent;";

} // namespace

cPageVideoScreen::cPageVideoScreen(QWidget* parent)
    : cVideoPageBase(parent)
    , mpMainWindow(parent)
{
    QFont font = StatusLabel()->font();
    font.setPointSize(13);
    StatusLabel()->setFont(font);
}

QWidget* cPageVideoScreen::MainWindow() const
{
    // The guarded pointer is null when no parent was given or the parent has been destroyed; the
    // page's top-level window then stands in.
    return mpMainWindow != nullptr ? mpMainWindow.data() : window();
}

void cPageVideoScreen::ShowBackground(bool video)
{
    MainWindow()->setStyleSheet(QString::fromLatin1(video ? kTransparentSheet : kBlackSheet));
    cVideoPageBase::ShowBackground(video);
}

void cPageVideoScreen::PageHidden()
{
    ShowBackground(false);
}

void cPageVideoScreen::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    sltSourceRecalled(pRecall);
}

void cPageVideoScreen::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint)
{
    if (pUnitSettings != nullptr)
        SetOsdMode(pUnitSettings->OSDVideoInfo);
}

} // namespace touchdeck
