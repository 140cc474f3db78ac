#pragma once
// The "All Presets" page (page 3): the preset groups (mode 1) and, inside a
// group, its presets (mode 2), 9 to a page; a touched preset is recalled at
// once ("FpPresetRecall", never for identifier 0). In knob mode "All
// Presets" the knob steps through every preset of every group, shows
// "PSET : <preset>" on the meter displays and recalls the preset once the
// knob has rested for 700 ms; groups without presets are stepped over. The
// title says what was recalled last (a preset, or a source). The tree is a
// copy of the one the shell hands over; records passed in are read during
// the call only. GUI thread only.

#include "PresetTreePage.h"

#include "JsonParseHwmMessages.h"
#include "JsonParseWebRecall.h"

namespace touchdeck {

class cPresetSelectTree;

class cPresetSelect : public cPresetTreePage
{
    Q_OBJECT

public:
    explicit cPresetSelect(QWidget* parent = nullptr);

    int KnobGroup() const { return miKnobGroup; }
    int KnobPreset() const { return miKnobPreset; }
    QLabel* Title() const;
    cButtonStyled* GroupsButton() const { return mpGroups; }

public slots:
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltRecallPreset();
    void sltSourceSelected(const PresetRecall_s* pRecall);
    void sltCollectionArrived(const NamedList_s* pRoot);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void sltSwitchMode(int m);

protected:
    void hideEvent(QHideEvent* event) override;
    QStringList CurrentNames() const override;
    void NameSelected(int button) override;
    void Settled() override;
    void PageChanged() override;

private:
    void SetNumberOfPages();
    void UpdateTitle();
    void UpdateBar();
    bool StepKnob(int step);

    cPresetSelectTree* mpTitle = nullptr;
    cButtonStyled* mpGroups = nullptr;
    int miKnobGroup = 0;
    int miKnobPreset = 0;
    bool mbSourceRecalled = false;
    QString msSource;
    QString msActive;
};

} // namespace touchdeck
