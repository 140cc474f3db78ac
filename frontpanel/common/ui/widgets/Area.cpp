/*
 * Passes position, size, background and fill flag to SetUpPanel; drawing is left to subclasses.
 */
#include "widgets/Area.h"

#include "widgets/PanelSetup.h"

Area::Area(const QPoint& position, const QSize& size, const QColor& background, bool autoFill, QWidget* parent)
    : QWidget(parent)
{
    SetUpPanel(this, position, size, background, autoFill);
}
