/*
 * Drives a row of three labels and a no-video picture from page events, slots and two one-shot
 * timers. The slots store texts and the video flag, then go through RefreshOsd, which decides
 * whether the source and status labels show and for how long. A running name timer marks the time
 * in which the knob's name has the row, so status and video updates then leave the labels alone.
 * The hidden flag keeps a page that is not shown from painting the display background.
 */
#include "VideoPageBase.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "JsonParseWebRecall.h"
#include "display/WindowSystem.h"
#include "images/FpImages.h"
#include "style/ButtonStyle.h"
#include "style/SystemColor.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"

#include <QBrush>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstring>

namespace {

cLabelMenu* OsdLabel(QWidget* parent, const QString& text, const char* style)
{
    auto* label = new cLabelMenu(parent);
    label->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    label->setAlignment(Qt::AlignCenter);
    // The row shares the screen's width by the labels' stretch, whatever
    // their texts: a long preset name or signal status is fitted to its
    // share instead of widening the page past the screen.
    // Tall enough for a second line of small type before a text is cut.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    // The height is taken before KeepFitted, because a fitted text may have smaller type and would
    // give a smaller height.
    HoldDesignedLineHeight(label, 2);
    KeepFitted(label, text);
    return label;
}

} // namespace

cVideoPageBase::cVideoPageBase(QWidget* parent)
    : cPageBase(parent)
{
    mpSourceLabel = OsdLabel(this, QStringLiteral("No Source"), "BlueSemiTransparent");
    mpStatusLabel = OsdLabel(this, QStringLiteral("Signal Unlocked"), "GreenSemiTrans");
    mpNameLabel = OsdLabel(this, QString(), "RedSemiTrans");
    mpNameLabel->hide();
    auto* row = new QHBoxLayout;
    // Hidden labels take no part in the stretch: with the name hidden, 300 free pixels split 2:3
    // into 120 and 180; a name shown alone gets the whole row.
    row->addWidget(mpSourceLabel, 2);
    row->addWidget(mpStatusLabel, 3);
    row->addWidget(mpNameLabel, 5);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addStretch();

    // Placed by hand outside the layout, the picture covers y 55 to 228.
    mpPicture = new QLabel(this);
    mpPicture->setGeometry(0, 55, 320, 174);
    mpPicture->setPixmap(QPixmap(FpImagePath("VideoInout.jpg")));
    mpPicture->show();

    mNameTimer.setSingleShot(true);
    mOsdTimer.setSingleShot(true);
    bool ok = true;
    FpConnect(ok, &mNameTimer, &QTimer::timeout, this, &cVideoPageBase::sltHideShowLabels);
    FpConnect(ok, &mOsdTimer, &QTimer::timeout, this, &cVideoPageBase::sltHideOSD);
    if (!ok)
        FpZevError("One or more Connections failed in Page Video Screen.");
}

void cVideoPageBase::ShowBackground(bool video)
{
    const QBrush brush = video ? QBrush(Qt::transparent) : QBrush(cSysColor::GetColor(QStringLiteral("Black")));
    // The background belongs to the display's single window system, not to this page, so callers
    // paint it only while the page is shown.
    cWindowSystem::GetInstance()->SetBackground(brush);
}

void cVideoPageBase::ShowOsdLabels(bool show)
{
    mpSourceLabel->setVisible(show);
    mpStatusLabel->setVisible(show);
}

void cVideoPageBase::RefreshOsd()
{
    // Stopping first keeps an earlier period from ending the new one too soon, and leaves no timer
    // running in the modes without one.
    mOsdTimer.stop();
    ShowOsdLabels(true);
    if (miOsdMode == 1 && mbVideoEnabled)
        ShowOsdLabels(false);
    else if (miOsdMode == 2)
        mOsdTimer.start(kOsdShortMs);
    else if (miOsdMode == 3)
        mOsdTimer.start(kOsdLongMs);
}

bool cVideoPageBase::event(QEvent* e)
{
    if (!mbHidden && e->type() == QEvent::MouseButtonPress) {
        RefreshOsd();
        e->accept();
        return true;
    }
    return cPageBase::event(e);
}

void cVideoPageBase::showEvent(QShowEvent* e)
{
    cPageBase::showEvent(e);
    mbHidden = false;
    ShowBackground(mbVideoEnabled);
    RefreshOsd();
}

void cVideoPageBase::hideEvent(QHideEvent* e)
{
    cPageBase::hideEvent(e);
    mbHidden = true;
    // Called after the flag is set, so a subclass sees IsPageHidden() as true in its hook.
    PageHidden();
}

void cVideoPageBase::sltSourceRecalled(const PresetRecall_s* recall)
{
    // strnlen stops at the array's size, so a name that fills Preset without a terminating zero is
    // not read past its end.
    if (recall != nullptr)
        KeepFitted(mpSourceLabel,
                   QString::fromUtf8(recall->Preset, static_cast<int>(strnlen(recall->Preset, sizeof recall->Preset))));
}

void cVideoPageBase::sltSetSDIStatus(const char* status)
{
    if (status == nullptr)
        return;
    KeepFitted(mpStatusLabel, QString::fromUtf8(status));
    if (!mbHidden)
        ShowBackground(mbVideoEnabled);
    // The flag stored by sltVideoStatus reaches the picture here, with the next status text.
    mpPicture->setVisible(!mbVideoEnabled);
    if (mbVideoEnabled && !mNameTimer.isActive())
        RefreshOsd();
}

void cVideoPageBase::sltVideoStatus(bool enabled)
{
    mbVideoEnabled = enabled;
    if (!mNameTimer.isActive())
        RefreshOsd();
}

void cVideoPageBase::sltSetParamRotarySourceName(const char* name)
{
    if (name == nullptr)
        return;
    if (!mbHidden) {
        mNameTimer.stop();
        mpNameLabel->show();
        mOsdTimer.stop();
        ShowOsdLabels(false);
        // Each new name restarts the 2 s: names at 0 and 1.5 s give the row back at 3.5 s. In mode
        // 2 the labels then stay until 8.5 s while video shows.
        mNameTimer.start(kNameMs);
    }
    KeepFitted(mpNameLabel, QString::fromUtf8(name));
}

void cVideoPageBase::sltHideShowLabels()
{
    mNameTimer.stop();
    RefreshOsd();
    mpNameLabel->hide();
}

void cVideoPageBase::sltHideOSD()
{
    mOsdTimer.stop();
    // Without video the labels stay, and the one-shot timer does not ask again; the next
    // RefreshOsd decides anew.
    if (mbVideoEnabled)
        ShowOsdLabels(false);
}
