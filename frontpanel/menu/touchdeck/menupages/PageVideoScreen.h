#pragma once
// The menu's "Show Video" page (page 7): while it shows and video is
// enabled, the main window's background turns transparent so the video
// plane behind the graphics shows through, with small labels over it (the
// recalled source or preset, the SDI signal status and, for two seconds,
// the name of a source chosen with the knob). Without video it shows its
// no-video picture. The OSD mode (from the unit settings) decides how
// long the labels stay: 0 always, 1 never while video shows, 2 five
// seconds, 3 ten seconds; a touch shows them again. While the page is
// hidden, updates change texts only and the background stays black.
//
// Texts passed to the slots are read during the call only. GUI thread only.

#include "pages/PageBase.h"

#include "JsonParseWebRecall.h"
#include "UnitRecords.h"

#include <QPointer>
#include <QTimer>

class QLabel;
class cLabelMenu;

namespace touchdeck {

class cPageVideoScreen : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kNameMs = 2000;
    static constexpr int kOsdShortMs = 5000;
    static constexpr int kOsdLongMs = 10000;

    // The parent is the main window whose background the page changes.
    explicit cPageVideoScreen(QWidget* parent = nullptr);

    cLabelMenu* SourceLabel() const { return mpSourceLabel; }
    cLabelMenu* StatusLabel() const { return mpStatusLabel; }
    cLabelMenu* NameLabel() const { return mpNameLabel; }
    QLabel* Picture() const { return mpPicture; }
    QTimer& NameTimer() { return mNameTimer; }
    QTimer& OsdTimer() { return mOsdTimer; }
    bool VideoEnabled() const { return mbVideoEnabled; }
    int OsdMode() const { return miOsdMode; }

signals:
    // Declared for the shell; no path of this page emits it.
    void sigShowVideo(bool bShow);

public slots:
    void sltSetSDIStatus(const char* pStatus);
    void sltVideoStatus(bool bEnabled);
    void sltSetParamRotarySourceName(const char* pName);
    void sltSourceRecalled(const PresetRecall_s* pRecall);
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);

private slots:
    void sltHideShowLabels();
    void sltHideOSD();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QWidget* MainWindow() const;
    void ApplyVideoBackground();
    void ApplyBlackBackground();
    void RefreshOsd();
    void ShowOsdLabels(bool show);
    void ShowRecalled(const PresetRecall_s* pRecall);

    QPointer<QWidget> mpMainWindow;
    bool mbHidden = true;
    bool mbVideoEnabled = false;
    int miOsdMode = 0;
    QTimer mNameTimer;
    QTimer mOsdTimer;
    cLabelMenu* mpSourceLabel = nullptr;
    cLabelMenu* mpStatusLabel = nullptr;
    cLabelMenu* mpNameLabel = nullptr;
    QLabel* mpPicture = nullptr;
};

} // namespace touchdeck
