#pragma once
// Subscriber of the hardware manager's loudness documents on its states
// endpoint, polled every 50 ms: the loudness configuration, command and
// cluster. The records live in this object; a signal's pointer is valid only
// during the emission.

#include "JsonParseLuMessages.h"
#include "LoudnessRecords.h"
#include "ZmqQtListenerBase.h"

#include <memory>

class cZmqSubRackd : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;

    explicit cZmqSubRackd(QObject* parent = nullptr);
    ~cZmqSubRackd() override;

    // Creates the reader, connects to ipc://<message folder>/<name>,
    // subscribes the three loudness topics, connects the slot and polls.
    void SetupAndRun(const char* name);

    // The code of a loudness command text, compared exactly: "Start" 4,
    // "Play" 0, "Pause" 1, "Stop" 2, "Reset" 3, any other text 0.
    static int CommandCode(const char* command);

signals:
    void sigLoudnessConfig(LoudnessConfig_t* pConfig);
    void sigLoudnessCommand(int command);
    void sigLoudnessCluster(LoudnessCluster_t* pCluster);
    void sigSetLoudnessCluster(int clusterId, bool bOriginFromFp);

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    void HandleConfiguration(const char* data);
    void HandleCommand(const char* data);
    void HandleCluster(const char* data);

    std::unique_ptr<cLuSettingsParser> mpSettings;
    LoudnessConfig_t mConfig{};
    LoudnessCluster_t mCluster{};
};
