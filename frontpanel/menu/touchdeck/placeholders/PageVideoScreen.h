#pragma once
// Placeholder of cPageVideoScreen, page PAGE_VIDEO: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "UnitRecords.h"
#include "JsonParseWebRecall.h"

namespace touchdeck {

class cPageVideoScreen : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageVideoScreen(QWidget* parent = nullptr);

signals:
    void sigShowVideo(bool bShow);

public slots:
    void sltSetParamRotarySourceName(const char* pName);
    void sltSourceRecalled(const PresetRecall_s* pRecall);
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);
    void sltSetSDIStatus(const char* pStatus);
    void sltVideoStatus(bool bEnabled);
};

} // namespace touchdeck
