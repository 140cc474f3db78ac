#include "PresetSelectTree.h"

#include <QFont>

namespace touchdeck {

cPresetSelectTree::cPresetSelectTree(QWidget* parent)
    : QLabel(parent)
{
    // The type is the widget's font, not the sheet's, so that a long title
    // can be set smaller (a sheet's size overrides any font the widget sets).
    setStyleSheet(QStringLiteral(
        "QLabel{color: black;background-color: rgb(255, 222, 147);border-width: 1px;border-color: black;"
        "border-style: solid;border-radius: 0;padding: 3px;padding-left: 5px;padding-right: 5px;}"));
    QFont type(QStringLiteral("Arial"));
    type.setPixelSize(14);
    setFont(type);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

} // namespace touchdeck
