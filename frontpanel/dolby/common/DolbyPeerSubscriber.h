#pragma once
// What both Dolby programs take from one peer front panel's endpoint (the
// meter displays, the menu, the other Dolby program, a peer over TCP),
// polled every 50 ms: the screen switch naming the program, the meter scale
// and the Dolby zoom pair. Each program's subscriber derives from this one,
// adds its own topics with ProgramTopics/ParseProgramTopic, and says in its
// DolbyPeerPolicy which name a "Switch" must carry, which TCP port a peer
// publishes on and whether the switch is traced on Qt's debug output. A
// "Switch" naming none of the unit's front-panel programs is refused.
// Text pointers a signal passes are valid only during the emission:
// receivers copy what they keep. GUI thread only.

#include "JsonParseCodecviewZoom.h"
#include "JsonParseFpMessages.h"
#include "ZmqQtListenerBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DolbyPeerPolicy
{
    const char* programName;  // the "AppName" of a "Switch" that shows or hides this program
    unsigned tcpPort;         // the port SetupAndRunTCP adds to the address
    bool traceSwitch;         // "Switch" is also traced on Qt's debug output (at its rate gate's pace)
};

class cDolbyPeerSubscriber : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;

    cDolbyPeerSubscriber(const DolbyPeerPolicy& policy, QObject* parent);
    ~cDolbyPeerSubscriber() override;

    // ipc://<message folder>/<name>, then Run.
    void SetupAndRunIPC(const char* name);
    // tcp://<address>:<the policy's port>, then Run.
    void SetupAndRunTCP(const char* address);
    // Creates the parsers, connects, subscribes "Switch", "MeterScale",
    // "DolbyZoomPair" and the program's own topics, connects the slots and
    // polls; a failed slot connection prints a console line and nothing is
    // polled.
    void Run(const char* endpoint);

    // What the dispatch does for one shared topic, given the data text.
    void PreparseShowApp(const char* data);
    void ParseMeterScaleInfo(const char* data);
    void ParseDolbyZoomPair(const char* data);
    // Relays emitted under the request topics "FpReqMuteSettings" and
    // "FpRecallLastSource".
    void SendPeerMuteSettings(const char* data);
    void SendPeerRecallLastSource(const char* data);

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigShowApp(bool show);
    void sigSetMeterScale(uint8_t scale);
    void sigSendPeerMuteMsg(const char* pTopic, const char* pData);
    void sigSendPeerRecallLastSource(const char* pTopic, const char* pData);
    void sigSendDolbyZoomPair(uint32_t pair);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    // Any other topic than the shared three and the program's own is
    // reported on the console.
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

protected:
    // The program's topics, subscribed after the shared three.
    virtual std::vector<const char*> ProgramTopics() const = 0;
    // Handles one of the program's topics; false for a topic it does not know.
    virtual bool ParseProgramTopic(const std::string& topic, const char* data) = 0;
    // The size of the data frame being dispatched; 0 outside a dispatch.
    size_t DataSize() const { return muDataSize; }

private:
    // The switch's debug lines; taken: it names one of the unit's programs.
    void TraceSwitch(bool taken);

    const DolbyPeerPolicy mPolicy;
    std::unique_ptr<cJsonParseFpAppMessages> mpAppParser;
    std::unique_ptr<cJsonParseMeterScaleInfo> mpScaleParser;
    std::unique_ptr<cJsonParseCodecviewZoom> mpZoomParser;
    size_t muDataSize = 0;
};
