/*
 * Sends the two tasks of the system update under one topic, so the receiver can tell them apart
 * only by the "Task" member. Each call builds its document, stops if that throws, and otherwise
 * sends it once. The result of Send says nothing about whether the update service acted on the
 * request.
 */
#include "JsonPublishSysUpdate.h"

#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "MqSystemServices.h"

#include <exception>

cJsonPublishSysUpdate::cJsonPublishSysUpdate(QObject* parent)
    : cJsonPublishWeb(parent)
{
    mpLogger = Logger::GetInstance();
    InitSocket();
}

void cJsonPublishSysUpdate::PublishGetPackages()
{
    std::string text;
    try {
        cFpJsonWriter doc;
        doc.Text(mqsysupdate::kTask, mqsysupdate::kTaskGetPackages);
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing System Update Get Packages.");
        return;
    }
    if (!Send(mqnames::kTopicFpSystemUpdate, text))
        FpConsoleLine("System Update Publish ERROR: ", "sending zmq message.\n");
}

void cJsonPublishSysUpdate::PublishApplyPackage(const QString& package)
{
    std::string text;
    try {
        cFpJsonWriter doc;
        // The package name is not checked here, so an empty name still gives a complete request
        // with an empty "Package" member.
        doc.Text(mqsysupdate::kTask, mqsysupdate::kTaskApplyPackage)
            .Text(mqsysupdate::kPackage, package.toUtf8().toStdString());
        text = doc.Finish();
    } catch (const std::exception&) {
        FpConsoleLine("System Update Publish ERROR: ", " - creating JSON string.\n");
        return;
    }
    if (!Send(mqnames::kTopicFpSystemUpdate, text))
        FpConsoleLine("System Update Publish ERROR: ", "sending zmq message.\n");
}
