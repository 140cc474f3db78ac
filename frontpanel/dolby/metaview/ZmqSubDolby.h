#pragma once
// A subscriber of the Dolby decoder's metadata over TCP (port 2002), which
// the metadata program creates and never starts: the decoder's local
// endpoint (cZmqSubDolbyMetaData) is the one read. When started it polls
// every 50 ms and each "DolbyMetadataEvent" only empties its store, so it
// never holds more than it had before; it emits nothing. GUI thread only.

#include "ZmqQtListenerBase.h"

#include <QStringList>

namespace metaview {

class cZmqSubDolby : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;

    explicit cZmqSubDolby(QObject* parent = nullptr);
    ~cZmqSubDolby() override;

    // tcp://<address>:2002, subscribes "DolbyMetadataEvent", polls.
    void SetupAndRun(const char* address);

    const QStringList& Store() const { return mMetaData; }

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    QStringList mMetaData; // never filled: emptied by every message
};

} // namespace metaview
