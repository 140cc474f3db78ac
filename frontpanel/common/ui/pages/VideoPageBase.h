#pragma once
// The video page of the meter displays and of the menu: a page through which
// the video plane behind the graphics shows, with a thin on-screen display
// over it (the recalled source or preset, the SDI signal status and, for
// 2 s, a source name chosen with the knob). Without video it shows its
// no-video picture and the display background is black. The OSD mode (from
// the unit settings) decides how long the source and status labels stay:
// 1 never while video shows, 2 five seconds, 3 ten seconds, any other
// always; a touch shows them again. While the page is hidden, updates
// change texts only and the background is left alone.
//
// What differs between the programs is a subclass's: its construction
// (geometry, fonts), what else the background switch paints
// (ShowBackground), what happens when the page hides (PageHidden), and its
// own slots. Texts passed to the slots are read during the call only; null
// texts and records are ignored. GUI thread only.

#include "pages/PageBase.h"

#include <QTimer>

class QLabel;
class cLabelMenu;
struct PresetRecall_s;

class cVideoPageBase : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kNameMs = 2000;
    static constexpr int kOsdShortMs = 5000;
    static constexpr int kOsdLongMs = 10000;

    explicit cVideoPageBase(QWidget* parent = nullptr);

    cLabelMenu* SourceLabel() const { return mpSourceLabel; }
    cLabelMenu* StatusLabel() const { return mpStatusLabel; }
    cLabelMenu* NameLabel() const { return mpNameLabel; }
    QLabel* Picture() const { return mpPicture; }
    QTimer& NameTimer() { return mNameTimer; }
    QTimer& OsdTimer() { return mOsdTimer; }
    bool IsVideoEnabled() const { return mbVideoEnabled; }
    int OsdMode() const { return miOsdMode; }
    // The unit settings' "OSDVideoInfo"; applies from the next refresh.
    void SetOsdMode(int mode) { miOsdMode = mode; }

signals:
    void sigShowVideo(bool bShow);

public slots:
    // The recalled preset's name in the source label.
    void sltSourceRecalled(const PresetRecall_s* recall);
    void sltSetSDIStatus(const char* status);
    void sltVideoStatus(bool enabled);
    void sltSetParamRotarySourceName(const char* name);
    // The knob's name is done: the labels as the OSD mode says.
    void sltHideShowLabels();
    // The OSD timer ran out: the labels go while video shows.
    void sltHideOSD();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    bool IsPageHidden() const { return mbHidden; }
    // Paints the display background for the video state (transparent with
    // video, black without); a subclass may paint more and call this one.
    virtual void ShowBackground(bool video);
    // After the page has hidden.
    virtual void PageHidden() {}

private:
    void RefreshOsd();
    void ShowOsdLabels(bool show);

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
