/*
 * Places the title, the "Metadata" button and the drawing area on the page and turns a click on
 * the button into sigExitToPage(3).
 */
#include "DolbyGridPage.h"

#include "AreaDolbyRectangle.h"

#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"

cDolbyGrid::cDolbyGrid(QWidget* parent)
    : cPageBase(parent)
{
    // Created first, so the title and the button, being later siblings, are stacked above it.
    mpArea = new AreaDolbyRectangle(this);
    mpTitle = new cLabelMenu(this);
    mpTitle->setText(QStringLiteral("Dolby Atmos"));
    mpMetadata = new cButtonMain(this);
    mpMetadata->setText(QStringLiteral("Metadata"));
    mpMetadata->setGeometry(170, 10, 140, 30);
    MakeConnections();
}

void cDolbyGrid::MakeConnections()
{
    // A second call finds the connection made and adds none.
    connect(mpMetadata, &QPushButton::clicked, this, &cDolbyGrid::sltCancelExit, Qt::UniqueConnection);
}

void cDolbyGrid::sltCancelExit()
{
    emit sigExitToPage(3);
}
