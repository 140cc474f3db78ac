#include "JsonPublishDolbyControl.h"

#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "ZmqQtPublisher.h"

cJsonPublishDolbyControl::cJsonPublishDolbyControl(QObject* parent) : QObject(parent) {}

void cJsonPublishDolbyControl::SetDolbyEPrgSel(int program)
{
    cFpJsonWriter doc;
    doc.Int("DeProgramSelect", program);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyFpControl, doc.Finish(),
                               "SetDolbyEPrgSel");
}

void cJsonPublishDolbyControl::SetDolbyED2Presentation(int presentation)
{
    cFpJsonWriter doc;
    doc.Int("ED2PresentationSelect", presentation);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyED2FpControl, doc.Finish(),
                               "SetDolbyED2Presentation");
}

void cJsonPublishDolbyControl::SetDolbyDPlusSel(const QString& mixMode)
{
    cFpJsonWriter doc;
    doc.Text("Dd+MixMode", mixMode.toStdString());
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyFpControl, doc.Finish(),
                               "SetDolbyDPlusSel");
}

void cJsonPublishDolbyControl::ResetDolbyLoudness(bool reset)
{
    cFpJsonWriter doc;
    doc.Bool("LoudnessReset", reset);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyFpLoudness, doc.Finish(),
                               "ResetDolbyLoudness");
}
