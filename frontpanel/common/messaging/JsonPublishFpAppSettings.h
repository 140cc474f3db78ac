#pragma once
// Writer of the documents the front-panel programs send each other on their
// peer endpoints: which program shows itself, the source and meter set, the
// meter count and scale, the Dolby views, and the raw Dolby decoder status.
// Keys: MqPanelDocuments.h (the tests' forms: testing/FpDocuments.cpp). The
// publisher is not owned: the program's main window binds it and sets pPub
// before any call; a call without it stops the program. GUI thread only.

#include <QObject>

#include <cstdint>
#include <string>

class cZmqQtPublisher;
struct DecoderStatus_t;

class cJsonPublishFpAppSettings : public QObject
{
    Q_OBJECT

public:
    explicit cJsonPublishFpAppSettings(QObject* parent = nullptr);

    // "Switch" {"AppName","Show","SourceAppName"}. A null application name
    // stops the program; a null source name is sent as "".
    void PublishAppSwitch(const char* cAppName, bool show, const char* sourceAppName);
    // "MeterScale" {"Scale"} with the scale number (eScales).
    void PublishSetMeterScale(int scale);
    // "ParamSourceName" {"SourceAppName"}; nothing for a null name.
    void PublishSetSourceName(const char* name);
    // "SourceMeterSet" {"MeterSet","SetSourceChanConfig"}.
    void PublishSourceMeterSet(int meterSet, bool setSourceChanConfig);
    // "SetNumberOfMetersToShow" {"NumMeters"}.
    void PublishNumMeters(int count);
    // "FpSwitchVideo" {"ShowVideo"}.
    void PublishSwitchVideo(bool show);
    // "FpResetDolbyGrid" {"ResetDolbyGrid"}.
    void PublishResetDolbyGrid(bool reset);
    // "FpSetDolbyVisualView" {"VisualiserView"}; a null view is sent as "".
    void PublishVisualiserView(const char* view);
    // "DolbyExit" {} whatever the argument.
    void PublishDolbyExit(bool exit);
    // "DolbyDecoderStatus" and the 56 wire bytes of the record; nothing for
    // null. A send that fails prints a console line.
    void PublishKespDecoderStatus(const DecoderStatus_t* status);

    cZmqQtPublisher* pPub = nullptr;
};
