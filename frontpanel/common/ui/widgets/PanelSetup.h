#pragma once
// The construction every fixed-position panel and painted widget shares:
// fixed size at a position, and either a solid auto-filled background or
// none at all (opaque paint, so earlier pixels survive between paints).

#include <QColor>
#include <QPoint>
#include <QSize>

class QWidget;

void SetUpPanel(QWidget* widget, const QPoint& position, const QSize& size, const QColor& background,
                bool autoFill);
