#pragma once
// The metadata program's subscriber of the Dolby decoder's
// "DolbyMetadataEvent" (on "dlbMetadataPub.ipc"), polled every 10 ms. Each
// accepted message becomes, in this order: the Dolby E program position
// (Dolby E only), the stream-type text, the display lines and the decoder
// status record. A message the parser refuses changes nothing and emits
// nothing; it is reported on the console. The list and the record a signal
// passes belong to this object and stay valid until the next poll; receivers
// copy what they keep. GUI thread only.

#include "DecoderStatusKeeper.h"
#include "DolbyMetadataMessage.h"
#include "ZmqQtListenerBase.h"

#include "LogSite.h"

#include <QList>
#include <QString>

#include <cstddef>

namespace metaview {

class cZmqSubDolbyMetaData : public cZmqQtListenerBase, public cLogSite<cZmqSubDolbyMetaData>
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 10;

    explicit cZmqSubDolbyMetaData(QObject* parent = nullptr);
    ~cZmqSubDolbyMetaData() override;

    // ipc://<message folder>/<name>, then Run.
    void SetupAndRunIPC(const char* name);
    // tcp://<address>:6003, then Run.
    void SetupAndRunTCP(const char* address);
    // Connects, subscribes "DolbyMetadataEvent", connects the slots and
    // polls; a failed slot connection prints a console line and nothing is
    // polled.
    void Run(const char* endpoint);

    // One message's frame 2, `size` bytes (the message has no length of its
    // own): parses it and, when accepted, updates and emits everything.
    void ParseDolbyMetadata(const uint8_t* data, size_t size);

    const DecoderStatus_t& Status() const { return mKeeper.Current(); }
    const QList<QString>& Lines() const { return mLines; }

signals:
    // Topic and data frame of one message; the data is binary, `size` bytes.
    void sigNewSystemData(const char* pTopic, const char* pData, size_t size);
    void sigDolbyDDEPrograms(int current, int total);
    void sigDolbyStreamType(const char* pStreamType);
    void sigNewDolbyMetaData(QList<QString>* pLines);
    void sigKespDolbyStatus(DecoderStatus_t* pStatus);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSystemTopicSwitch(const char* pTopic, const char* pData, size_t size);

private:
    void Report(const MetadataRefusal_t& refusal) const;

    cDecoderStatusKeeper mKeeper;
    QList<QString> mLines;
};

} // namespace metaview
