#pragma once
// Listener of one other front-panel program's peer endpoint (the menu
// program's "TouchdeckPub.ipc" or the Dolby meter program's
// "CodecviewPub.ipc"), polled every 50 ms: which program shows itself, the
// meter scale, the source name, meter set and meter count to show, and the
// requests and Dolby controls a meter display passes on under its own
// topics. Each topic is matched exactly; a document its reader refuses
// emits nothing. Text pointers are valid only during the emission.

#include "JsonParseFpMessages.h"
#include "ZmqQtListenerBase.h"

#include <cstdint>

class cJsonParsePeerBase : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;

    explicit cJsonParsePeerBase(QObject* parent = nullptr);
    ~cJsonParsePeerBase() override;

    // Connects to ipc://<message folder>/<name>, subscribes the ten topics,
    // connects the slots and polls.
    void SetupAndRun(const char* name);

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    // "Switch" naming "Barview".
    void sigShowApp(bool bShow);
    void sigSetMeterScale(uint8_t scale);
    // Topic to send under and the document unchanged.
    void sigSendPeerMuteMsg(const char* pTopic, const char* pData);
    void sigSendPeerRecallLastSource(const char* pTopic, const char* pData);
    void sigSendPeerDolbyControlData(const char* pTopic, const char* pData);
    void sigSendPeerDolbyLoudnessData(const char* pTopic, const char* pData);
    void sigSetSourceParamName(const char* pName);
    void sigSetSourceMeterSetNum(int meterSet, bool apply);
    void sigSetSourceMeterNumbers(int count);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

private:
    cJsonParseFpAppMessages mAppSwitch;
    cJsonParseMeterScaleInfo mScale;
    cJsonParseSourceName mSourceName;
    cJsonParseSourceMeterSetNum mMeterSet;
    cJsonParseMeterNumbers mMeterCount;
};
