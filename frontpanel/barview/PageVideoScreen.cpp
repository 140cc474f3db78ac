#include "PageVideoScreen.h"

#include "FpConsole.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseWebRecall.h"
#include "JsonPublishFpAppSettings.h"
#include "MqNames.h"
#include "UnitRecords.h"
#include "display/WindowSystem.h"
#include "images/FpImages.h"
#include "style/ButtonStyle.h"
#include "style/SystemColor.h"
#include "widgets/LabelMenu.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstring>

namespace barview {

namespace {

cLabelMenu* MakeLabel(QWidget* parent, const QString& text, const char* style)
{
    auto* label = new cLabelMenu(parent);
    label->setText(text);
    label->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

cPageVideoScreen::cPageVideoScreen(QWidget* parent)
    : cPageBase(parent)
{
    setGeometry(0, 0, 320, 240);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent));
    setPalette(pal);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0);"));

    mpSourceLabel = MakeLabel(this, QStringLiteral("No Source"), "BlueSemiTransparent");
    mpSourceLabel->setMinimumWidth(90);
    mpStatusLabel = MakeLabel(this, QStringLiteral("Signal Unlocked"), "GreenSemiTrans");
    mpRotaryLabel = MakeLabel(this, QString(), "RedSemiTrans");
    mpRotaryLabel->hide();

    auto* row = new QHBoxLayout;
    row->addWidget(mpSourceLabel, 0);
    row->addWidget(mpStatusLabel, 1);
    row->addWidget(mpRotaryLabel, 2);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addStretch();

    mpPicture = new QLabel(this);
    mpPicture->setGeometry(0, 55, 320, 174);
    mpPicture->setPixmap(QPixmap(FpImagePath("VideoInout.jpg")));
    mpPicture->show();

    cWindowSystem::GetInstance()->SetBackground(QBrush(cSysColor::GetColor(QStringLiteral("Black"))));

    mRotaryTimer.setSingleShot(true);
    mOsdTimer.setSingleShot(true);
    const bool ok = connect(&mRotaryTimer, &QTimer::timeout, this, &cPageVideoScreen::sltHideShowLabels) &&
                    connect(&mOsdTimer, &QTimer::timeout, this, &cPageVideoScreen::sltHideOSD);
    if (!ok)
        FpZevError("One or more Connections failed in Page Video Screen.");
}

cPageVideoScreen::~cPageVideoScreen() = default;

void cPageVideoScreen::SetPublisher(cZmqQtPublisher* publisher)
{
    FpRequire(publisher != nullptr, "cPageVideoScreen::SetPublisher");
    if (mpAppSettings == nullptr)
        mpAppSettings = new cJsonPublishFpAppSettings(this);
    mpAppSettings->pPub = publisher;
}

void cPageVideoScreen::ShowOsdLabels(bool show)
{
    mpSourceLabel->setVisible(show);
    mpStatusLabel->setVisible(show);
}

void cPageVideoScreen::ApplyOsdMode()
{
    if (miOsdMode == 2)
        mOsdTimer.start(kOsdShortMs);
    else if (miOsdMode == 3)
        mOsdTimer.start(kOsdLongMs);
    else if (miOsdMode == 1 && mbVideoEnabled)
        ShowOsdLabels(false);
}

void cPageVideoScreen::ShowOsd()
{
    mOsdTimer.stop();
    ShowOsdLabels(true);
    ApplyOsdMode();
}

void cPageVideoScreen::SetBackground()
{
    const QBrush brush = mbVideoEnabled ? QBrush(QColor(Qt::transparent))
                                        : QBrush(cSysColor::GetColor(QStringLiteral("Black")));
    cWindowSystem::GetInstance()->SetBackground(brush);
}

bool cPageVideoScreen::event(QEvent* e)
{
    if (!mbHidden && e->type() == QEvent::MouseButtonPress) {
        ShowOsd();
        e->accept();
        return true;
    }
    return cPageBase::event(e);
}

void cPageVideoScreen::showEvent(QShowEvent* e)
{
    cPageBase::showEvent(e);
    mbHidden = false;
    SetBackground();
    ShowOsd();
}

void cPageVideoScreen::hideEvent(QHideEvent* e)
{
    cPageBase::hideEvent(e);
    mbHidden = true;
}

void cPageVideoScreen::sltSourceRecalled(const PresetRecall_s* recall)
{
    if (recall == nullptr)
        return;
    mpSourceLabel->setText(QString::fromUtf8(recall->Preset, int(strnlen(recall->Preset, sizeof recall->Preset))));
}

void cPageVideoScreen::sltSetSDIStatus(const char* status)
{
    if (status == nullptr)
        return;
    mpStatusLabel->setText(QString::fromUtf8(status));
    if (!mbVideoEnabled) {
        mpPicture->show();
        if (!mbHidden)
            SetBackground();
        return;
    }
    if (!mbHidden)
        SetBackground();
    mpPicture->hide();
    if (!mRotaryTimer.isActive())
        ShowOsd();
}

void cPageVideoScreen::sltVideoStatus(bool enabled)
{
    mbVideoEnabled = enabled;
    if (!mRotaryTimer.isActive())
        ShowOsd();
}

void cPageVideoScreen::sltSetParamRotarySourceName(const char* name)
{
    if (name == nullptr)
        return;
    if (!mbHidden) {
        mRotaryTimer.stop();
        mpRotaryLabel->show();
        mOsdTimer.stop();
        ShowOsdLabels(false);
        mRotaryTimer.start(kRotaryNameMs);
    }
    mpRotaryLabel->setText(QString::fromUtf8(name));
}

void cPageVideoScreen::sltSetUnitSettings(UnitSettings_s* settings, uint)
{
    if (settings != nullptr)
        miOsdMode = settings->OSDVideoInfo;
}

void cPageVideoScreen::sltHideShowLabels()
{
    mRotaryTimer.stop();
    mOsdTimer.stop();
    ShowOsdLabels(true);
    ApplyOsdMode();
    mpRotaryLabel->hide();
}

void cPageVideoScreen::sltHideOSD()
{
    mOsdTimer.stop();
    if (mbVideoEnabled)
        ShowOsdLabels(false);
}

void cPageVideoScreen::sltLeftBottomRotEncEvt(RotaryEncEvent_t* event)
{
    if (event == nullptr || mbHidden || !isVisible())
        return;
    if (event->SwitchChange == 2 && event->CountChange == 0) {
        mbPushSeen = true;
    } else if (event->SwitchChange == 3) {
        mbHeld = true;
        emit sigShowVideo(false);
        if (mpAppSettings != nullptr)
            mpAppSettings->PublishAppSwitch(mqnames::kAppTouchdeck, true, mqnames::kAppBarview);
        emit sigExitToMainMenu();
        emit sigExitToPage(1);
    } else if (event->SwitchChange == 4 && event->CountChange == 0) {
        if (mbHeld) {
            mbHeld = false;
        } else if (mbPushSeen) {
            mbPushSeen = false;
            emit sigShowVideo(false);
            emit sigExitToPage(1);
        }
    }
}

void cPageVideoScreen::sltShowVideo() {}

void cPageVideoScreen::sltCancelExit() {}

} // namespace barview
