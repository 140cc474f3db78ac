#pragma once
// The "Analog Config" page (page PAGE_ANALOG_CONFIG): which digital level
// (dBFS) stands for which analog level (dBu). The operator picks one of
// eight fixed pairs; "Save" sends the choice as "FpAnalogReference"
// through the page's own publisher. Incoming levels (the application
// server's "AppAnalogReference") are taken only when they are one of the
// table's nine pairs (the ninth, -8 dBFS = 0 dBu, has no picker text).
// Before any levels arrive the page holds the first pair. Records passed
// to the slot are read during the call only. GUI thread only.

#include "pages/PageBase.h"

#include "ServerRecords.h"

#include <memory>

class TextSlider;
class cButtonMain;
class cJsonPublishSpeakerOptions;

namespace touchdeck {

struct AnalogPair_s
{
    int32_t digital;
    int32_t analog;
    const char* text; // null: not offered by the picker
};

class cPageOutputConfig : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kPairs = 9;     // rows 0..8
    static constexpr int kOffered = 8;   // rows with a picker text
    static constexpr int kNoPair = 9;    // index of no valid pair
    static const AnalogPair_s kTable[kPairs];

    explicit cPageOutputConfig(QWidget* parent = nullptr);
    ~cPageOutputConfig() override;

    // The row of the pair, or kNoPair.
    static int RowOf(int32_t analog, int32_t digital);

    int CurrentIndex() const { return miIndex; }
    const AnalogReference_s& Committed() const { return mCommitted; }
    TextSlider* Picker() const { return mpPicker; }
    cButtonMain* SaveButton() const { return mpSave; }
    cButtonMain* CancelButton() const { return mpCancel; }

public slots:
    void sltSetAnalogReference(AnalogReference_s* pReference);

private slots:
    void sltSetAnalogRefConfig(int index, QString text);
    void sltCancelExit();
    void sltSave();

private:
    int miIndex = 0;
    AnalogReference_s mCommitted{};
    AnalogReference_s mChosen{};
    TextSlider* mpPicker = nullptr;
    cButtonMain* mpSave = nullptr;
    cButtonMain* mpCancel = nullptr;
    std::unique_ptr<cJsonPublishSpeakerOptions> mpPublisher;
};

} // namespace touchdeck
