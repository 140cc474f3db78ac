#pragma once
// The menu's "Show Video" page (page 7): the shared video page (see
// cVideoPageBase) whose background switch also turns the main window's own
// style sheet transparent or black, and which leaves the window black when
// it hides. Its status label is set in 13 points; a recalled preset shows
// like a selected source. GUI thread only.

#include "pages/VideoPageBase.h"

#include "JsonParseWebRecall.h"
#include "UnitRecords.h"

#include <QPointer>

namespace touchdeck {

class cPageVideoScreen : public cVideoPageBase
{
    Q_OBJECT

public:
    // The parent is the main window whose background the page changes.
    explicit cPageVideoScreen(QWidget* parent = nullptr);

public slots:
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);

protected:
    void ShowBackground(bool video) override;
    void PageHidden() override;

private:
    QWidget* MainWindow() const;

    QPointer<QWidget> mpMainWindow;
};

} // namespace touchdeck
