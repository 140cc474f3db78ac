#pragma once
// Subscriber of the Dolby decoder's personalisation (presentation) data,
// "DolbyPersonalizationDataEvent" on TCP port 2004, polled every 100 ms. Each
// message is read into one fixed record (DolbyPresentation.h: values a
// message lacks keep their previous ones, nothing is read past the last
// frame) and emitted; the record belongs to this object, valid until the
// next poll. GUI thread only.

#include "DolbyPresentation.h"
#include "ZmqQtListenerBase.h"

namespace metaview {

class cZmqSubDolbyED2PaData : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 100;

    explicit cZmqSubDolbyED2PaData(QObject* parent = nullptr);
    ~cZmqSubDolbyED2PaData() override;

    // tcp://<address>:2004, subscribes the topic, connects the slot, polls;
    // a failed slot connection prints a console line and nothing is polled.
    void SetupAndRun(const char* address);
    // The same on a whole endpoint text.
    void Run(const char* endpoint);

signals:
    void sigDolbyED2PaData(dlb_pwk_pa_status* pStatus);

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    dlb_pwk_pa_status mStatus{};
};

} // namespace metaview
