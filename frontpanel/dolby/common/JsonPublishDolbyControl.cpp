/*
 * Turns each Dolby control request into a small JSON document and publishes it at once, keeping
 * nothing between calls. The four setters share one path: fill a local writer, finish it, and hand
 * the result to PublishTo with pPub and the method's name. The Dolby E program and the mix mode go
 * out on the same topic, so only the key tells them apart.
 */
#include "JsonPublishDolbyControl.h"

#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"
#include "ZmqQtPublisher.h"

cJsonPublishDolbyControl::cJsonPublishDolbyControl(QObject* parent) : QObject(parent) {}

void cJsonPublishDolbyControl::SetDolbyEPrgSel(int program)
{
    cFpJsonWriter doc;
    doc.Int(mqpanel::kDeProgramSelect, program);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyFpControl, doc.Finish(),
                               "SetDolbyEPrgSel");
}

void cJsonPublishDolbyControl::SetDolbyED2Presentation(int presentation)
{
    cFpJsonWriter doc;
    doc.Int(mqpanel::kEd2PresentationSelect, presentation);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyED2FpControl, doc.Finish(),
                               "SetDolbyED2Presentation");
}

void cJsonPublishDolbyControl::SetDolbyDPlusSel(const QString& mixMode)
{
    cFpJsonWriter doc;
    doc.Text(mqpanel::kDdMixMode, mixMode.toStdString());
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyFpControl, doc.Finish(),
                               "SetDolbyDPlusSel");
}

// A false is published as well, not skipped.
void cJsonPublishDolbyControl::ResetDolbyLoudness(bool reset)
{
    cFpJsonWriter doc;
    doc.Bool(mqpanel::kLoudnessReset, reset);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyFpLoudness, doc.Finish(),
                               "ResetDolbyLoudness");
}
