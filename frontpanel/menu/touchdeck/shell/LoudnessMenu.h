#pragma once
// The Loudness sub-menu (page 1): the loudness meter and the loudness
// settings, in one column.

#include "SubMenuPage.h"

namespace touchdeck {

class cLoudnessMenu : public cSubMenuPage
{
    Q_OBJECT

public:
    explicit cLoudnessMenu(QWidget* parent = nullptr);

public slots:
    void sltExitToLoudnessSettings();
    void sltExitToLoudnessMeters();
};

} // namespace touchdeck
