/*
 * Uses the background colour only when autoFill is set.
 */
#include "widgets/PanelSetup.h"

#include <QPalette>
#include <QWidget>

void SetUpPanel(QWidget* widget, const QPoint& position, const QSize& size, const QColor& background,
                bool autoFill)
{
    widget->setFixedSize(size);
    widget->move(position);
    widget->setAutoFillBackground(autoFill);
    if (autoFill) {
        QPalette palette = widget->palette();
        // Set for all colour groups, so a disabled or inactive widget keeps the same background.
        palette.setBrush(QPalette::All, widget->backgroundRole(), QBrush(background));
        widget->setPalette(palette);
    } else {
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
    }
}
