/*
 * Builds the fixed look shared by the placeholder pages and turns their slot calls into text. A
 * derived page passes its index and class name once, then calls Note from each slot.
 */
#include "PlaceholderPage.h"

#include "shell/PageIndex.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"

#include <QLabel>

namespace touchdeck {

cPlaceholderPage::cPlaceholderPage(QWidget* parent, int pageIndex, const QString& className)
    : cPageBase(parent)
    , miPageIndex(pageIndex)
    , msClassName(className)
{
    auto* title = new cLabelMenu(this);
    // simplified() turns line breaks and runs of blanks in the title into single spaces.
    title->setText(QString::fromLatin1(PageTitle(pageIndex)).simplified());
    auto* menu = new cButtonMain(this);
    connect(menu, &cButtonMain::clicked, this, &cPageBase::sigExitToMainMenu);
    mpBody = new QLabel(this);
    mpBody->setTextFormat(Qt::PlainText);
    mpBody->setGeometry(10, 60, 300, 140);
    mpBody->setAlignment(Qt::AlignCenter);
    mpBody->setWordWrap(true);
    mpBody->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200); border: 1px dashed rgb(90, 90, 90);"));
    mpBody->setText(QStringLiteral("Page %1\n%2\n\nthis page is still to come").arg(pageIndex).arg(className));
}

void cPlaceholderPage::Note(const char* slot, const QString& detail)
{
    QString call = msClassName + QStringLiteral("::") + QLatin1String(slot);
    // Without a detail no trailing blank is added: "cPresetSelect::sltRecallPreset".
    if (!detail.isEmpty())
        call += QLatin1Char(' ') + detail;
    emit sigPlaceholderCall(call);
}

} // namespace touchdeck
