#pragma once
// The metadata program's subscriber of one peer front panel's endpoint (the
// meter displays, the Dolby meter program): the shared switch (naming
// "Metaview", traced on Qt's debug output), meter scale and zoom pair, and
// its own visualiser grid reset and view chosen on the Dolby meter program.
// Text pointers a signal passes are valid only during the emission. GUI
// thread only.

#include "DolbyPeerSubscriber.h"

#include <string>

namespace metaview {

class cZmqSubPeer : public cDolbyPeerSubscriber
{
    Q_OBJECT

public:
    explicit cZmqSubPeer(QObject* parent = nullptr);
    ~cZmqSubPeer() override;

signals:
    void sigResetDolbyGrid(bool reset);
    void sigSetVisualiserView(const char* pView);

protected:
    // "FpResetDolbyGrid" and "FpSetDolbyVisualView".
    std::vector<const char*> ProgramTopics() const override;
    bool ParseProgramTopic(const std::string& topic, const char* data) override;

private:
    void ParseResetDolbyGrid(const char* data);
    void ParseVisualiserView(const char* data);

    std::string msView; // the last view text, valid during its emission
};

} // namespace metaview
