#pragma once
// The "Source Select" page (page 2): the input groups, and the members of a
// group that has them, as a grid of buttons; a touch sends the source to the
// application server ("FpSourceSelect") at once. The page also serves the
// source knob from any page: each step shows "SRC : <source>" on the meter
// displays ("ParamSourceName") and the source is sent once the knob has
// rested for 700 ms; in eight-meter mode a 16-channel source takes two knob
// positions, one per half ("SourceMeterSet"). The knob offers only what the
// installed option card has; a touch offers everything.
//
// Records passed to the slots are read during the call only. GUI thread
// only.

#include "InputSources.h"
#include "ListPage.h"
#include "SourceListNode.h"
#include "PageIndex.h"

#include "JsonParseHwmMessages.h"
#include "JsonParseWebRecall.h"
#include "JsonPublishSourceSelect.h"
#include "ServerRecords.h"
#include "UnitRecords.h"

class QLabel;
class cButtonStyled;
class cLabelMenu;
struct Notification_s;

namespace touchdeck {

class cSourceSelect : public cListPage
{
    Q_OBJECT

public:
    // Meter-set marks: first half, second half, a single set.
    static constexpr int kFirstHalf = 0;
    static constexpr int kSecondHalf = 1;
    static constexpr int kSingleSet = 5;

    explicit cSourceSelect(QWidget* parent = nullptr);

    // The "No Operation" knob mode: a step shows "No Operation".
    void RotEncNoOperation(RotaryEncEvent_t* pRoEvent);

    int KnobPosition() const { return miKnob; }
    int MeterSetMark() const { return miMark; }
    bool EightMeterMode() const { return mbEightMeters; }
    int CardClass() const { return miCardClass; }
    const InputSourceDef_t* PendingSource() const { return mpPending; }
    const QString& KnobLabel() const { return msLabel; }
    const SourceListNode_s& Tree() const { return mRoot; }
    QWidget* Title() const;
    cButtonStyled* BackButton() const { return mpBack; }
    cButtonStyled* MenuButton() const { return mpMenu; }
    QLabel* GroupLabel() const { return mpGroupLabel; }

signals:
    void sigVidInputSelect(touchdeck::VideoInputIndices_e Index);
    void sigRotarySourceName(char* pName);
    void sigShowNextGroupMeters();
    void sigNotificationMsg(Notification_s* pNotification);

public slots:
    void sltRecallSource();
    void sltSourceRecalled(const PresetRecall_s* pRecall);
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void sltSourceSelectedParams(const SourceSelectParam_s* pParams);
    void sltSetChannelMeters(int iMeters);
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);
    void sltHwInfo(const HardwareInfo_s* pHwInfo);
    // Shows level m (1 group set, 2 groups, 3 members of the chosen group).
    void sltSwitchMode(int m);

protected:
    void showEvent(QShowEvent* event) override;
    QStringList CurrentNames() const override;
    void NameSelected(int button) override;
    void Settled() override;
    void PageChanged() override;

private:
    void BuildHeader();
    void BuildSourceTree();
    const std::vector<SourceListNode_s>* Level(int mode) const;
    const SourceListNode_s* GroupNode() const;
    void SetNumberOfPages();
    void SendSource(const InputSourceDef_t& source);
    void SendTouched(const InputSourceDef_t& source);
    bool PrepareSource(int step);
    void SetFocusOnProgramButton(const InputSourceDef_t& source);
    bool KnobHalfStep(int step);
    QString LabelBody() const;

    SourceListNode_s mRoot{};
    QWidget* mpHeader = nullptr;
    cLabelMenu* mpTitle = nullptr;
    cButtonStyled* mpBack = nullptr;
    cButtonStyled* mpMenu = nullptr;
    QLabel* mpGroupLabel = nullptr;
    int miKnob = 0;
    int miMark = kSingleSet;
    bool mbEightMeters = false;
    int miCardClass = kNoOptionCard;
    const InputSourceDef_t* mpPending = nullptr; // a record of arrInputSources
    QString msLabel;
    cJsonPublishSourceSelect mSourcePub;
};

} // namespace touchdeck
