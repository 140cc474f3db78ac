/*
 * Shows the stream's metadata in tabs and keeps track of whether the video or the 3D view is on
 * screen. The slots take in records, decoder settings, knob events and exits, update mbVideoShown
 * and the current view, and publish the changes to the other programs through mpPeerPublisher. The
 * stream type of the last record and the Atmos decode setting together decide whether the
 * presentation tab and the "Atmos 3D" button are offered. InitPeerPublisher must come first for
 * anything to be sent.
 */
#include "PageDolbyMetaData.h"

#include "DolbyText.h"
#include "FpConnect.h"

#include "DolbyLoudnessData.h"
#include "DolbyMetaData.h"
#include "DolbyPresentationTab.h"

#include "FpConsole.h"
#include "JsonPublishFpAppSettings.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"
#include "MqNames.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>
#include <string>

namespace {

const char kTabSheet[] = "QTabWidget::pane{border-top: 2px solid #C2C7CB;}"
                         "QTabBar::tab{background: #F7BA00;color: black;padding: 3px;}"
                         "QTabBar::tab:selected{background: #F7BA00;color: black;}";

} // namespace

cPageDolbyMetaData::cPageDolbyMetaData(QWidget* parent)
    : cPageBase(parent)
{
    mpTitle = new cLabelMenu(this);
    // The title takes what the buttons leave of the row, and is fitted to
    // it whenever that changes (the "Atmos 3D" button comes and goes).
    mpTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    KeepFitted(mpTitle, QStringLiteral("Dolby MetaData"));
    mpAtmosButton = new cButtonMain(this);
    mpAtmosButton->setText(QStringLiteral("Atmos 3D"));
    mpAtmosButton->setFixedHeight(30);
    mpAtmosButton->AdjustFontSize(14);
    mpAtmosButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // "Back" takes the width its text needs: at a fixed 140 pixels it left
    // the title too little beside "Atmos 3D", and the title was cut.
    mpBackButton = new cButtonMain(this);
    mpBackButton->setText(QStringLiteral("Back"));
    mpBackButton->setFixedHeight(30);
    mpBackButton->AdjustFontSize(16);
    mpBackButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    mpTabs = new QTabWidget(this);
    mpTabs->setElideMode(Qt::ElideLeft);
    mpTabs->setStyleSheet(QString::fromLatin1(kTabSheet));
    mpMetaData = new cDolbyMetaData(mpTabs);
    mpLoudness = new cDolbyLoudnessData(mpTabs);
    mpPresentation = new cDolbyPresentation(mpTabs);
    mpTabs->addTab(mpMetaData, QStringLiteral("MetaData"));
    mpTabs->addTab(mpLoudness, QStringLiteral("Loudness"));
    // Added and taken out again at once, to learn the index (2, after the two tabs above) and the
    // text that sltSetDolbyData needs to put it back. removeTab does not delete the page, so the
    // widget stays usable, and it is hidden because it no longer belongs to a tab.
    miPresentationTabIndex = mpTabs->addTab(mpPresentation, QStringLiteral("Presentation Data"));
    mPresentationTabText = mpTabs->tabText(miPresentationTabIndex);
    mpTabs->removeTab(miPresentationTabIndex);
    mpPresentation->hide();
    mbPresentationTabRemoved = true;

    auto* top = new QHBoxLayout();
    top->setSpacing(4);
    top->addWidget(mpTitle);
    top->addWidget(mpAtmosButton);
    top->addWidget(mpBackButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(mpTabs);

    bool ok = true;
    FpConnect(ok, mpBackButton, &QPushButton::clicked, this, &cPageDolbyMetaData::sltCancelExit);
    FpConnect(ok, mpAtmosButton, &QPushButton::clicked, this, &cPageDolbyMetaData::sltShowHideVideo);
    if (!ok)
        FpZevError("Sig/slot connections in Page Dolby Metadata.");
}

void cPageDolbyMetaData::InitPeerPublisher(cZmqQtPublisher* publisher)
{
    FpRequire(publisher != nullptr, "cPageDolbyMetaData::InitPeerPublisher");
    if (mpPeerPublisher == nullptr)
        mpPeerPublisher = new cJsonPublishFpAppSettings(this);
    mpPeerPublisher->pPub = publisher;
}

const char* cPageDolbyMetaData::ViewName(int view)
{
    return view == kFrontView ? "Front View" : "Top View";
}

// Without a publisher the message is dropped, while the callers still change their own state.
void cPageDolbyMetaData::PublishSwitchVideo(bool show)
{
    if (mpPeerPublisher != nullptr)
        mpPeerPublisher->PublishSwitchVideo(show);
}

void cPageDolbyMetaData::PublishView(int view)
{
    if (mpPeerPublisher != nullptr)
        mpPeerPublisher->PublishVisualiserView(ViewName(view));
}

void cPageDolbyMetaData::sltShowHideVideo()
{
    // The text names what the next press will bring, and is chosen from the value before the flip.
    // With the video shown, a press sets "Show Video", turns mbVideoShown to false and publishes
    // false.
    mpAtmosButton->setText(mbVideoShown ? QStringLiteral("Show Video") : QStringLiteral("Atmos 3D"));
    mbVideoShown = !mbVideoShown;
    PublishSwitchVideo(mbVideoShown);
}

void cPageDolbyMetaData::sltCancelExit()
{
    emit sigExitToPage(2);
}

void cPageDolbyMetaData::sltSetDolbyDecoderMode(DolbyDecoderSettings_s* settings)
{
    if (settings == nullptr)
        return;
    mbAtmosDecode = settings->AtmosDecode;
    if (!mbAtmosDecode)
        mpAtmosButton->hide();
    else if (mStreamText == QLatin1String(kDolbyEd2StreamText))
        mpAtmosButton->show();
    // Any text other than exactly "Front View" counts as the top view. Both views are set but
    // nothing is published here.
    const int view = FieldText(settings->VisualiserMode) == "Front View" ? kFrontView : kTopView;
    miConfiguredView = view;
    miCurrentView = view;
}

void cPageDolbyMetaData::sltRightBottomRotEncEvt(RotaryEncEvent_t* event)
{
    if (event == nullptr || !isVisible())
        return;
    // A press changes the view only while the video is off, when the 3D view has the screen.
    if (event->SwitchChange == mqencoder::kSwitchPressed && !mbVideoShown) {
        miCurrentView = miCurrentView == kTopView ? kFrontView : kTopView;
        PublishView(miCurrentView);
    }
    // Only single steps scroll: a count change of 2 is ignored, as is a turn while another tab
    // covers the list.
    if ((event->CountChange == -1 || event->CountChange == 1) && mpMetaData->isVisible())
        mpMetaData->ScrollBy(event->CountChange);
}

void cPageDolbyMetaData::sltLeftBottomRotEncEvt(RotaryEncEvent_t* event)
{
    if (event == nullptr || mbHidden)
        return;
    // A hold is remembered so that the release ending it is not taken for a short press. Held then
    // released emits nothing and clears the flag; a release without a hold before it emits the
    // signal.
    if (event->SwitchChange == mqencoder::kSwitchHeld) {
        mbKnobHeld = true;
    } else if (event->SwitchChange == mqencoder::kSwitchReleased) {
        if (!mbKnobHeld)
            emit sigChangedPresentationProgram();
        mbKnobHeld = false;
    }
}

void cPageDolbyMetaData::sltDolbyZoomPair(uint32_t)
{
    mpTabs->setCurrentIndex(0);
    mpAtmosButton->setText(QStringLiteral("Atmos 3D"));
    // Published only when the video was off, so a further zoom pair sends nothing. The view goes
    // back to the configured one without a message.
    if (!mbVideoShown) {
        mbVideoShown = true;
        PublishSwitchVideo(true);
    }
    miCurrentView = miConfiguredView;
}

void cPageDolbyMetaData::sltExitingDolby()
{
    miCurrentView = miConfiguredView;
    PublishView(miCurrentView);
    mpAtmosButton->setText(QStringLiteral("Atmos 3D"));
    mbVideoShown = false;
    PublishSwitchVideo(false);
}

void cPageDolbyMetaData::sltSetDolbyMetaData(QList<QString>* lines)
{
    if (lines != nullptr)
        mpMetaData->SetLines(*lines);
}

void cPageDolbyMetaData::SetDolbyGridButton(bool videoShown)
{
    // Records keep arriving, and this test stops each of them from sending the same switch again.
    if (videoShown == mbVideoShown)
        return;
    mpAtmosButton->setText(videoShown ? QStringLiteral("Atmos 3D") : QStringLiteral("Show Video"));
    mbVideoShown = videoShown;
    PublishSwitchVideo(videoShown);
}

// The button ends up visible only for an ED2 stream with Atmos decode on; the earlier show and
// hide calls are settled by the later ones. videoShown starts as the present state and is forced
// to true when the presentation tab comes or goes, or when Atmos decode is off. With the 3D view
// on, the first ED2 record after another stream therefore returns to the video, while the next one
// leaves the user's choice alone.
void cPageDolbyMetaData::sltSetDolbyData(DolbyMetaData_s* record)
{
    if (record == nullptr)
        return;
    mpMetaData->SetRecord(*record);
    if (mbAtmosDecode)
        mpAtmosButton->show();
    mStreamText = QString::fromStdString(FieldText(record->StreamType));
    bool videoShown = mbVideoShown;
    if (mStreamText == QLatin1String(kDolbyEd2StreamText)) {
        if (mbPresentationTabRemoved) {
            mpTabs->insertTab(miPresentationTabIndex, mpPresentation, mPresentationTabText);
            FitTabTitles(mpTabs->tabBar());
            mbPresentationTabRemoved = false;
            videoShown = true;
        }
        mpAtmosButton->show();
        if (mpPeerPublisher != nullptr)
            mpPeerPublisher->PublishResetDolbyGrid(false);
    } else {
        if (!mbPresentationTabRemoved) {
            // Looked up by widget, since indexOf gives its present place whatever the stored index
            // says.
            mpTabs->removeTab(mpTabs->indexOf(mpPresentation));
            FitTabTitles(mpTabs->tabBar());
            mpPresentation->hide();
            mbPresentationTabRemoved = true;
            videoShown = true;
        }
        mpAtmosButton->hide();
        if (mpPeerPublisher != nullptr)
            mpPeerPublisher->PublishResetDolbyGrid(true);
    }
    // Comes last so that it overrides the stream's choice: without Atmos decode there is no button
    // to return to the video, so the video must be on.
    if (!mbAtmosDecode) {
        mpAtmosButton->hide();
        videoShown = true;
    }
    SetDolbyGridButton(videoShown);
}

void cPageDolbyMetaData::sltSetDolbyLoudnessData(dlb_pwk_m_loud_meter_callback_data* meter)
{
    if (meter != nullptr)
        mpLoudness->SetLoudness(*meter);
}

void cPageDolbyMetaData::sltSetDolbyED2Data(dlb_pwk_pa_status* status)
{
    // A null status may be passed on, as SetPresentationStatus leaves its table unchanged for one.
    mpPresentation->SetPresentationStatus(status);
}

void cPageDolbyMetaData::sltWebRecalledPreset(const PresetRecall_s*)
{
    if (mbVideoShown)
        return;
    mpAtmosButton->setText(QStringLiteral("Atmos 3D"));
    mbVideoShown = true;
    PublishSwitchVideo(true);
}

void cPageDolbyMetaData::sltExitToMainMenu()
{
    if (mpPeerPublisher != nullptr)
        mpPeerPublisher->PublishAppSwitch(mqnames::kAppTouchdeck, true, mqnames::kAppCodecview);
    emit sigExitToMainMenu();
}

void cPageDolbyMetaData::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    // sltLeftBottomRotEncEvt goes by this flag, so the left knob is ignored until the page has
    // been shown.
    mbHidden = false;
    if (mbDualMode)
        mpBackButton->hide();
}

void cPageDolbyMetaData::resizeEvent(QResizeEvent* event)
{
    cPageBase::resizeEvent(event);
    // Applies the new layout at once, so that the tab titles are fitted to the tab bar's new width
    // and not to the old one.
    layout()->activate();
    FitTabTitles(mpTabs->tabBar());
}

void cPageDolbyMetaData::hideEvent(QHideEvent* event)
{
    cPageBase::hideEvent(event);
    mbHidden = true;
}
