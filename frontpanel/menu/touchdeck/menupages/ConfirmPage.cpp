#include "ConfirmPage.h"

#include "SettingsPageParts.h"
#include "PageIndex.h"

#include "JsonPublishSysCommands.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "style/SystemColor.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextFit.h"

#include <QPalette>

#include <algorithm>

namespace touchdeck {

namespace {

constexpr int kAnswersY = 190;
// Between the question's box and the answers.
constexpr int kAnswerGap = 5;
constexpr int kMessageWidth = 260;
constexpr int kMessageHeight = 163;
constexpr int kPageHeight = 240;

cButtonStyled* Answer(QWidget* parent, const char* text, const char* style, int x)
{
    auto* button = new cButtonStyled(parent);
    button->setText(QString::fromLatin1(text));
    button->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    button->AdjustFontSize(20);
    button->setGeometry(x, kAnswersY, 115, 40);
    return button;
}

} // namespace

cConfirmPage::cConfirmPage(QWidget* parent, const Texts_s& texts)
    : cPageBase(parent)
    , msWaitText(texts.waitText)
    , msConnectFailure(texts.connectFailure)
{
    auto* title = new cLabelMenu(this);
    title->setText(QString::fromLatin1(texts.title));
    title->setGeometry(10, 5, 200, 28);
    mpBack = HeaderButton(this, QStringLiteral("Back"));
    mpBack->setFixedHeight(30);
    mpMessage = new cLabelStyled(this);
    // Our own constant texts only: the page shows nothing from outside.
    mpMessage->setTextFormat(Qt::RichText);
    // From the top: centred in its 163 px the question's last line sat
    // behind the answers, which start 120 px below the label's top.
    mpMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mpMessage->setWordWrap(true);
    mpMessage->setStyleSheet(cButtonStyle::Get(QStringLiteral("Yellow")));
    // No button style is named "Yellow": the label keeps the palette, whose
    // black text vanished on the black page (Factory Reset's note). Text
    // without a colour of its own is white.
    QPalette palette = mpMessage->palette();
    palette.setColor(QPalette::WindowText, cSysColor::GetColor(QStringLiteral("White")));
    mpMessage->setPalette(palette);
    QFont font = mpMessage->font();
    font.setPointSize(18);
    mpMessage->setFont(font);
    // While the answers are shown the question has the room above them.
    mpMessage->setGeometry(30, texts.messageY, kMessageWidth,
                           std::min(kMessageHeight, kAnswersY - kAnswerGap - texts.messageY));
    ShowFittedRich(mpMessage, QString::fromLatin1(texts.question));
    mpYes = Answer(this, "Yes", "RedWhite", 30);
    mpNo = Answer(this, "No", "GreenWhiteGreen", 175);
    connect(mpBack, &cButtonMain::clicked, this, &cConfirmPage::sltCancelExit);
    connect(mpNo, &cButtonStyled::clicked, this, &cConfirmPage::sltCancelExit);
    if (!connect(mpYes, &cButtonStyled::clicked, this, [this] { Confirmed(); }))
        FpZevError("%s", msConnectFailure);
}

cConfirmPage::~cConfirmPage() = default;

void cConfirmPage::InitPublisher()
{
    if (!mpCommands)
        mpCommands = std::make_unique<cJsonPublishSysCommands>();
}

void cConfirmPage::EnterWaiting()
{
    mbWaiting = true;
    mpBack->hide();
    mpYes->hide();
    mpNo->hide();
    // The wait text has the page below the title, as far as the page goes
    // (the 163 px box reached past its bottom), set smaller where it needs.
    mpMessage->setGeometry(mpMessage->x(), mpMessage->y(), kMessageWidth,
                           std::min(kMessageHeight, kPageHeight - mpMessage->y()));
    ShowFittedRich(mpMessage, QString::fromLatin1(msWaitText));
}

void cConfirmPage::sltCancelExit()
{
    emit sigExitToPage(PAGE_SYSTEM_OPTIONS);
}

} // namespace touchdeck
