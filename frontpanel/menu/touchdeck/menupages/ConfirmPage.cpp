#include "ConfirmPage.h"

#include "SettingsPageParts.h"
#include "shell/PageIndex.h"

#include "JsonPublishSysCommands.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"
#include "widgets/LabelStyled.h"

namespace touchdeck {

namespace {

cButtonStyled* Answer(QWidget* parent, const char* text, const char* style, int x)
{
    auto* button = new cButtonStyled(parent);
    button->setText(QString::fromLatin1(text));
    button->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    button->AdjustFontSize(20);
    button->setGeometry(x, 190, 115, 40);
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
    mpMessage->setText(QString::fromLatin1(texts.question));
    // From the top: centred in its 163 px the question's last line sat
    // behind the answers, which start 120 px below the label's top.
    mpMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mpMessage->setWordWrap(true);
    mpMessage->setStyleSheet(cButtonStyle::Get(QStringLiteral("Yellow")));
    QFont font = mpMessage->font();
    font.setPointSize(18);
    mpMessage->setFont(font);
    mpMessage->setGeometry(30, texts.messageY, 260, 163);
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
    mpMessage->setText(QString::fromLatin1(msWaitText));
}

void cConfirmPage::sltCancelExit()
{
    emit sigExitToPage(PAGE_SYSTEM_OPTIONS);
}

} // namespace touchdeck
