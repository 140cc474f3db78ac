#include "pages/PageMainMenu.h"

#include "style/ButtonStyle.h"
#include "widgets/ButtonStyled.h"
#include "widgets/TextFit.h"
#include "widgets/LabelMenu.h"

#include <QGridLayout>

namespace {

// The grid starts below the title so the title stays visible.
constexpr int kGridTop = 45;
constexpr int kGridSide = 9;

} // namespace

cMainMenuPage::cMainMenuPage(QWidget* parent)
    : cPageBase(parent)
{
    mpGrid = new QGridLayout();
    mpGrid->setContentsMargins(kGridSide, kGridTop, kGridSide, kGridSide);
    if (parent != nullptr)
        setGeometry(parent->geometry());
    setLayout(mpGrid);
    mpTitle = new cLabelMenu(this);
    mpTitle->setText(QStringLiteral("Dolby Menu"));
}

void cMainMenuPage::AddButton(const char* text, uint8_t pageIndex, const char* imagePath)
{
    auto* button = new cButtonStyled(this);
    button->setStyleSheet(cButtonStyle::Get(QStringLiteral("GreenWhiteGreen")));
    button->AdjustFontSize(20);
    button->SetBackgroundImage(imagePath);
    // The grid gives both columns the same width, whatever the names (a
    // button's own width would follow its fitted name and shrink it again);
    // the name is fitted to the cell ("Dolby Visualiser" at 20 pixels is
    // wider than half the page).
    button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
    // Its height is that of one line of its designed type: a height taken
    // from the fitted name's smaller type left the name no room to be set
    // larger (10-pixel "Dolby Metadata" beside 20-pixel neighbours).
    HoldDesignedLineHeight(button);
    mpGrid->addWidget(button, muNextRow, muNextColumn);
    KeepFitted(button, QString::fromUtf8(text == nullptr ? "" : text));
    if (++muNextColumn == 2) {
        muNextColumn = 0;
        ++muNextRow;
    }
    const int page = pageIndex;
    connect(button, &cButtonStyled::clicked, this, [this, page] { emit sigSwitchScreen(page); });
}
