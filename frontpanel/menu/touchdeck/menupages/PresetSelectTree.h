#pragma once
// The Preset Select page's title: black text on a light sand background,
// centred, word-wrapped plain text that the operator cannot select.

#include <QLabel>

namespace touchdeck {

class cPresetSelectTree : public QLabel
{
    Q_OBJECT

public:
    explicit cPresetSelectTree(QWidget* parent = nullptr);
};

} // namespace touchdeck
