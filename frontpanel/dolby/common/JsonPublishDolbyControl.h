#pragma once
// Writer of the Dolby control requests: a Dolby E program, a Dolby ED2
// presentation, a Dolby Digital Plus mix mode, a Dolby loudness reset. One
// compact document with one member each, sent through the publisher its
// owner sets right after construction (not owned); a call without it stops
// the program. Keys: MqPanelDocuments.h (the tests' forms:
// frontpanel/common/messaging/testing/FpDocuments.cpp). GUI thread only.

#include <QObject>
#include <QString>

#include <string>

class cZmqQtPublisher;

class cJsonPublishDolbyControl : public QObject
{
    Q_OBJECT

public:
    explicit cJsonPublishDolbyControl(QObject* parent = nullptr);

    // "DolbyFpControl" {"DeProgramSelect":n}, n the 0-based Dolby E program.
    void SetDolbyEPrgSel(int program);
    // "DolbyED2FpControl" {"ED2PresentationSelect":n}.
    void SetDolbyED2Presentation(int presentation);
    // "DolbyFpControl" {"Dd+MixMode":"text"} (the text as UTF-8).
    void SetDolbyDPlusSel(const QString& mixMode);
    // "DolbyFpLoudness" {"LoudnessReset":true|false}.
    void ResetDolbyLoudness(bool reset);

    cZmqQtPublisher* pPub = nullptr;
};
