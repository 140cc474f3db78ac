#pragma once
// Placeholder of cDolbyExit, page PAGE_DOLBY_PROGRAMS: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "DecoderStatus.h"
#include "JsonParseWebRecall.h"
#include "shell/PageIndex.h"

class cZmqQtPublisher;

namespace touchdeck {

class cDolbyExit : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cDolbyExit(QWidget* parent = nullptr);
    void InitAppMsgsPublisher(cZmqQtPublisher* pPublisher);
    void InitDolbyControlPublisher(cZmqQtPublisher* pPublisher);

signals:
    void sigVidInputSelect(touchdeck::VideoInputIndices_e Index);

public slots:
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltSourceSelected(const PresetRecall_s* pRecall);
    void sltSetDecoderData(DecoderStatus_t* pStatus);

private:
    cZmqQtPublisher* mpAppMsgs = nullptr;
    cZmqQtPublisher* mpDolbyControl = nullptr;
};

} // namespace touchdeck
