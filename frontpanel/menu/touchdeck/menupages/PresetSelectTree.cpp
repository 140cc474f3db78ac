#include "PresetSelectTree.h"

namespace touchdeck {

cPresetSelectTree::cPresetSelectTree(QWidget* parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral(
        "QLabel{color: black;background-color: rgb(255, 222, 147);border-width: 1px;border-color: black;"
        "border-style: solid;border-radius: 0;padding: 3px;font-size: 14px;font-family: Arial;padding-left: 5px;"
        "padding-right: 5px;}"));
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

} // namespace touchdeck
