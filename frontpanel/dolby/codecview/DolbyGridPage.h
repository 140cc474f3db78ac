#pragma once
// Page 4 of the Dolby meter program (class cDolbyGrid; the file name keeps
// clear of DolbyGrid.h, the picture): "Dolby Atmos" over the animated
// listening room, with a "Metadata" button back to page 3.

#include "pages/PageBase.h"

#include <cstdint>

class AreaDolbyRectangle;
class cButtonMain;
class cLabelMenu;

class cDolbyGrid : public cPageBase
{
    Q_OBJECT

public:
    explicit cDolbyGrid(QWidget* parent = nullptr);

    // Connects the "Metadata" button (again: a connection is made once).
    void MakeConnections();

    AreaDolbyRectangle* DrawingArea() const { return mpArea; }
    cButtonMain* MetadataButton() const { return mpMetadata; }

public slots:
    void sltCancelExit();

private:
    cLabelMenu* mpTitle = nullptr;
    cButtonMain* mpMetadata = nullptr;
    AreaDolbyRectangle* mpArea = nullptr;
};
