#include "PageVideoScreen.h"

#include "FieldText.h"
#include "display/WindowSystem.h"
#include "images/FpImages.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "style/SystemColor.h"
#include "widgets/LabelMenu.h"

#include <QBrush>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace touchdeck {

namespace {

constexpr const char* kBlackSheet = "background-color: rgba(0, 0, 0, 100%);";
constexpr const char* kTransparentSheet = "background-color: transparent;";

cLabelMenu* OsdLabel(QWidget* parent, const QString& text, const char* style)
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
    , mpMainWindow(parent)
{
    mpSourceLabel = OsdLabel(this, QStringLiteral("No Source"), "BlueSemiTransparent");
    mpSourceLabel->setMinimumWidth(90);
    mpStatusLabel = OsdLabel(this, QStringLiteral("Signal Unlocked"), "GreenSemiTrans");
    QFont font = mpStatusLabel->font();
    font.setPointSize(13);
    mpStatusLabel->setFont(font);
    mpNameLabel = OsdLabel(this, QString(), "RedSemiTrans");
    mpNameLabel->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(mpSourceLabel, 0);
    row->addWidget(mpStatusLabel, 1);
    row->addWidget(mpNameLabel, 2);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addStretch();

    mpPicture = new QLabel(this);
    mpPicture->setGeometry(0, 55, 320, 174);
    mpPicture->setPixmap(QPixmap(FpImagePath("VideoInout.jpg")));
    mpPicture->show();

    mNameTimer.setSingleShot(true);
    mOsdTimer.setSingleShot(true);
    const bool ok = connect(&mNameTimer, &QTimer::timeout, this, &cPageVideoScreen::sltHideShowLabels) &&
                    connect(&mOsdTimer, &QTimer::timeout, this, &cPageVideoScreen::sltHideOSD);
    if (!ok)
        FpZevError("One or more Connections failed in Page Video Screen.");
}

QWidget* cPageVideoScreen::MainWindow() const
{
    return mpMainWindow != nullptr ? mpMainWindow.data() : window();
}

void cPageVideoScreen::ApplyVideoBackground()
{
    if (!mbVideoEnabled) {
        ApplyBlackBackground();
        return;
    }
    MainWindow()->setStyleSheet(QString::fromLatin1(kTransparentSheet));
    cWindowSystem::GetInstance()->SetBackground(QBrush(Qt::transparent));
}

void cPageVideoScreen::ApplyBlackBackground()
{
    MainWindow()->setStyleSheet(QString::fromLatin1(kBlackSheet));
    cWindowSystem::GetInstance()->SetBackground(QBrush(cSysColor::GetColor(QStringLiteral("Black"))));
}

void cPageVideoScreen::ShowOsdLabels(bool show)
{
    mpSourceLabel->setVisible(show);
    mpStatusLabel->setVisible(show);
}

void cPageVideoScreen::RefreshOsd()
{
    mOsdTimer.stop();
    ShowOsdLabels(true);
    if (miOsdMode == 1 && mbVideoEnabled)
        ShowOsdLabels(false);
    else if (miOsdMode == 2)
        mOsdTimer.start(kOsdShortMs);
    else if (miOsdMode == 3)
        mOsdTimer.start(kOsdLongMs);
}

bool cPageVideoScreen::event(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && isVisible()) {
        RefreshOsd();
        e->accept();
        return true;
    }
    return cPageBase::event(e);
}

void cPageVideoScreen::showEvent(QShowEvent* e)
{
    cPageBase::showEvent(e);
    mbHidden = false;
    ApplyVideoBackground();
    RefreshOsd();
}

void cPageVideoScreen::hideEvent(QHideEvent* e)
{
    cPageBase::hideEvent(e);
    ApplyBlackBackground();
    mbHidden = true;
}

void cPageVideoScreen::sltSetParamRotarySourceName(const char* pName)
{
    if (!mbHidden) {
        mNameTimer.stop();
        mpNameLabel->show();
        mOsdTimer.stop();
        ShowOsdLabels(false);
        mNameTimer.start(kNameMs);
    }
    mpNameLabel->setText(pName != nullptr ? QString::fromLatin1(pName) : QString());
}

void cPageVideoScreen::sltHideShowLabels()
{
    mNameTimer.stop();
    mOsdTimer.stop();
    RefreshOsd();
    mpNameLabel->hide();
}

void cPageVideoScreen::sltHideOSD()
{
    if (mbVideoEnabled)
        ShowOsdLabels(false);
}

void cPageVideoScreen::sltSetSDIStatus(const char* pStatus)
{
    mpStatusLabel->setText(pStatus != nullptr ? QString::fromUtf8(pStatus) : QString());
    if (!mbHidden)
        ApplyVideoBackground();
    mpPicture->setVisible(!mbVideoEnabled);
    if (mbVideoEnabled && !mNameTimer.isActive())
        RefreshOsd();
}

void cPageVideoScreen::sltVideoStatus(bool bEnabled)
{
    mbVideoEnabled = bEnabled;
    if (!mNameTimer.isActive())
        RefreshOsd();
}

void cPageVideoScreen::ShowRecalled(const PresetRecall_s* pRecall)
{
    if (pRecall != nullptr)
        mpSourceLabel->setText(QString::fromStdString(FieldText(pRecall->Preset)));
}

void cPageVideoScreen::sltSourceRecalled(const PresetRecall_s* pRecall)
{
    ShowRecalled(pRecall);
}

void cPageVideoScreen::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    ShowRecalled(pRecall);
}

void cPageVideoScreen::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage)
{
    (void)ePage;
    if (pUnitSettings != nullptr)
        miOsdMode = pUnitSettings->OSDVideoInfo;
}

} // namespace touchdeck
