/*
 * Shows the live metadata and passes parts of it on to the peer programs. The metadata
 * subscriber's signals arrive at separate slots: lines go to the list widget, the stream name to
 * the list and the peers, and the decoder status to the peers and the title. InitPeerPublisher
 * must run before a slot publishes, because Publisher() insists on a publisher. The view and video
 * flags are shared by the knob, settings and exit slots, which announce view changes to the peers.
 */
#include "PageDolbyMetaData.h"

#include "DolbyDecoderSettings.h"
#include "DolbyMetaData.h"
#include "FpConsole.h"
#include "JsonParseHwmMessages.h"
#include "JsonPublishFpAppSettings.h"
#include "MqDolbyDecoderStatus.h"
#include "MqEncoderState.h"
#include "style/ButtonStyle.h"
#include "widgets/ButtonMain.h"
#include "widgets/TextFit.h"
#include "widgets/LabelMenu.h"

#include <QDebug>

#include <cstring>

// A debug line, printf-like (FP_CONSOLE_LIMITED's writer).
#define METAVIEW_DEBUG(format, ...) qDebug().noquote() << QString::asprintf(format, ##__VA_ARGS__)

namespace metaview {

namespace {

// Pixels kept clear between the title's text and each side of its box.
constexpr int kTitleMargin = 3;

QString CodecTitle(const DecoderStatus_t& status)
{
    switch (status.CodecMode) {
    case mqdecoderstatus::kCodecModePcm:
        return QStringLiteral("PCM");
    case mqdecoderstatus::kCodecModeDolbyE:
        return QStringLiteral("Dolby E");
    case mqdecoderstatus::kCodecModeDolbyDigital:
        return QStringLiteral("Dolby Digital");
    case mqdecoderstatus::kCodecModeDolbyDigitalPlus:
        return QStringLiteral("Dolby Digital Plus");
    default:
        // An unknown codec mode falls back to the record's own text. strnlen stops at the array's
        // size, so a text that fills the array without a terminator is not read past its end.
        return QString::fromUtf8(status.Codec, int(strnlen(status.Codec, sizeof status.Codec)));
    }
}

const char* ViewText(bool top)
{
    return top ? "Top View" : "Front View";
}

} // namespace

cPageDolbyMetaData::cPageDolbyMetaData(QWidget* parent) : cPageBase(parent)
{
    mpTitle = new cLabelMenu(this);
    mpTitle->setAlignment(Qt::AlignCenter);
    mpTitle->setStyleSheet(cButtonStyle::Get(QStringLiteral("BlueSky")));
    mpTitle->setMargin(kTitleMargin);
    // Taken before the first ShowTitle call, which may shrink the font; read later, it could hold
    // a reduced size.
    miTitlePixels = mpTitle->font().pixelSize();
    mpExit = new cButtonMain(this);
    mpExit->setText(QStringLiteral("Exit Dolby"));
    mpList = new cDolbyMetaData(this);
    // The title and the button side by side over the list.
    mpTitle->setGeometry(5, 5, 175, 32);
    mpExit->setGeometry(185, 5, 130, 32);
    mpList->setGeometry(5, 42, 310, 193);
    ShowTitle(QStringLiteral("Dolby Metadata"));

    if (!connect(mpExit, &QPushButton::clicked, this, &cPageDolbyMetaData::sltCancelExit))
        FpZevError("Sig/slot connections in Page Dolby Metadata.");
}

cPageDolbyMetaData::~cPageDolbyMetaData() = default;

void cPageDolbyMetaData::InitPeerPublisher(cZmqQtPublisher* publisher)
{
    FpRequire(publisher != nullptr, "cPageDolbyMetaData::InitPeerPublisher with a null publisher");
    // The helper gets the raw publisher pointer; in this program the main window is the
    // publisher's parent and deletes it.
    mpPeer = std::make_unique<cJsonPublishFpAppSettings>();
    mpPeer->pPub = publisher;
}

cJsonPublishFpAppSettings* cPageDolbyMetaData::Publisher() const
{
    // Stops with a message here instead of letting a slot call through a null pointer.
    FpRequire(mpPeer != nullptr, "cPageDolbyMetaData without its peer publisher");
    return mpPeer.get();
}

void cPageDolbyMetaData::sltSetDolbyStreamType(const char* pStreamType)
{
    msStreamType = QString::fromUtf8(pStreamType != nullptr ? pStreamType : "");
    // PCM leaves the source name at the peers as it was, but the list below is told of every type.
    if (msStreamType != QStringLiteral("PCM"))
        Publisher()->PublishSetSourceName(pStreamType);
    mpList->SetStreamType(msStreamType);
}

void cPageDolbyMetaData::sltSetDolbyMetaData(QList<QString>* pLines)
{
    // A null list keeps the lines already shown; it does not clear them.
    if (pLines != nullptr)
        mpList->SetLines(*pLines);
}

void cPageDolbyMetaData::sltDolbyVideoLines(const char* pLines)
{
    mpList->SetVideoLines(pLines);
}

void cPageDolbyMetaData::sltDolbyDDEPrograms(int current, int total)
{
    miCurrentProgram = current;
    miProgramCount = total;
}

void cPageDolbyMetaData::sltKespSDobytatus(DecoderStatus_t* pStatus)
{
    if (pStatus == nullptr)
        return;
    Publisher()->PublishKespDecoderStatus(pStatus);
    ShowTitle(CodecTitle(*pStatus));
    // Every such status says it again: at its rate gate's pace.
    if (pStatus->NumPrograms < 2 && pStatus->IsDdPlus == 0)
        FP_CONSOLE_LIMITED(METAVIEW_DEBUG, "Returning as Number of programs is less than 2");
}

// Every call starts again from the saved full size. Without that, "PCM" shown after "Dolby Digital
// Plus" would keep the smaller font of the longer title.
void cPageDolbyMetaData::ShowTitle(const QString& text)
{
    // A centred text wider than the box loses both ends: the title is set
    // smaller from its own size (the label's margin keeps the italic lean
    // off the border: "Dolby Digital Plus" at the full size lost part of its
    // "D").
    mpTitle->AdjustFont(miTitlePixels, FONT_STYLE_ITALIC);
    ShowFitted(mpTitle, text);
}

void cPageDolbyMetaData::sltCancelExit()
{
    // The peers are told first, then the list is emptied, so old metadata is gone before the menu
    // is requested.
    Publisher()->PublishDolbyExit(true);
    mpList->Clear();
    emit sigExitToMainMenu();
}

void cPageDolbyMetaData::sltWebRecalledPreset(const PresetRecall_s*)
{
    mpList->Clear();
}

void cPageDolbyMetaData::sltSetDolbyDecoderMode(DolbyDecoderSettings_s* pSettings)
{
    if (pSettings == nullptr)
        return;
    mbAtmosDecode = pSettings->AtmosDecode;
    // Only the exact text "Front View" selects the front; any other text counts as top view.
    mbSettingsTop = std::strcmp(pSettings->VisualiserMode, "Front View") != 0;
    // New settings override whatever view the knob had chosen.
    mbTopView = mbSettingsTop;
}

void cPageDolbyMetaData::sltRightBottomRotEncEvt(RotaryEncEvent_t* pEvent)
{
    // Ignored while video is shown. mbVideo starts true, so the knob has no effect until
    // sltShowHideVideo or sltExitingDolby clears it.
    if (pEvent == nullptr || pEvent->SwitchChange != mqencoder::kSwitchPressed || !isVisible() || mbVideo)
        return;
    mbTopView = !mbTopView;
    Publisher()->PublishVisualiserView(ViewText(mbTopView));
}

void cPageDolbyMetaData::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pEvent)
{
    if (pEvent == nullptr || isHidden())
        return;
    // A hold marks the coming release as used up. Press and release emits the program change;
    // press, hold and release does not, and the release clears the mark for the next press.
    if (pEvent->SwitchChange == mqencoder::kSwitchHeld) {
        mbTurnPending = true;
    } else if (pEvent->SwitchChange == mqencoder::kSwitchReleased) {
        if (!mbTurnPending)
            emit sigChangedPresentationProgram();
        mbTurnPending = false;
    }
}

void cPageDolbyMetaData::sltExitingDolby()
{
    // Goes back to the view of the decoder settings, undoing knob changes, and publishes it so the
    // peers follow.
    mbTopView = mbSettingsTop;
    Publisher()->PublishVisualiserView(ViewText(mbTopView));
    mbVideo = false;
    Publisher()->PublishSwitchVideo(false);
    mpList->Clear();
}

void cPageDolbyMetaData::sltShowHideVideo()
{
    // Flips the local flag only; nothing is published, unlike in sltExitingDolby.
    mbVideo = !mbVideo;
}

} // namespace metaview
