/*
 * Builds and sends three requests that change settings shared by the whole application. Two
 * documents are written from scratch, while the menu information is made by editing the last text
 * received, so that members this code does not know travel back with it. The meter scale reports
 * failures on the console; both menu requests log them and share SendAppSettings as their last
 * step. Nothing is kept between calls: the caller supplies the last menu text each time.
 */
#include "JsonPublishAppSettings.h"

#include "FieldText.h"
#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "JsonHelpers.h"
#include "MenuInfo.h"
#include "MqAppSettings.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"

#include <QDebug>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <exception>

namespace {

// Members taken out of the old document before it goes back. MenuInfoBody appends the two flags
// and the passcode again with new values; the other three names are not put back.
const char* const kReplacedMembers[] = {mqappsettings::kFpLocked, mqappsettings::kFpDisabled, mqappsettings::kPasscode,
                                        mqappsettings::kCount, mqpanel::kOriginFromFp, mqappsettings::kPubTS};

// Turns a null text into an empty one, so that the key still appears in the document.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

std::string Serialise(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

cJsonPublishAppSettings::cJsonPublishAppSettings(QObject* parent)
    : cJsonPublishWeb(parent)
{
    mpLogger = Logger::GetInstance();
    InitSocket();
}

void cJsonPublishAppSettings::PublishMeterScale(const char* scale, const char* floatBallistics,
                                                const char* barBallistics, int red, int yellow)
{
    std::string text;
    try {
        cFpJsonWriter doc;
        // The calls write the members in the order they are made. Everything between BeginObject
        // and EndObject lands inside the nested ballistics object, so the two calls must stay
        // paired.
        doc.Text(mqappsettings::kScale, OrEmpty(scale))
            .Int(mqappsettings::kRedBouandry, red)
            .Int(mqappsettings::kYellowBouandry, yellow)
            .BeginObject(mqappsettings::kBallistics)
            .Text(mqappsettings::kFloat, OrEmpty(floatBallistics))
            .Text(mqappsettings::kBar, OrEmpty(barBallistics))
            .EndObject();
        text = doc.Finish();
    } catch (const std::exception&) {
        FpZuzError("Creating Pub Set Meter Scale string.\n");
        return;
    }
    qDebug().noquote() << "pJsMeterScaleSet :" << QString::fromStdString(text);
    if (!Send(mqnames::kTopicMeterScalesSelect, text))
        FpZuzError("Sending Set Meter Scale message.\n");
}

// A null record throws, and PublishMenuInfo then sends nothing. An unusable last text is no error:
// the result is the word null, which is sent.
std::string cJsonPublishAppSettings::MenuInfoBody(const char* lastMenuInfo, const MenuInfo_s* pRecord)
{
    if (pRecord == nullptr)
        throw std::invalid_argument("no record");
    rapidjson::Document doc;
    // A null pointer is parsed as an empty text, which is not an object and so takes the same way
    // out.
    if (!jsonhelpers::ParseObject(doc, lastMenuInfo != nullptr ? lastMenuInfo : ""))
        return "null";
    // RemoveMember returns false once the name is gone, which ends the inner loop. Since the last
    // member fills each hole, the order can change: removing FpLocked from {FpLocked, Main, Count}
    // gives {Count, Main}, and removing Count then leaves {Main}, to which the new members are
    // appended.
    for (const char* name : kReplacedMembers) {
        // A member given twice is removed twice: the old lock settings never
        // travel beside the new ones.
        while (doc.RemoveMember(name)) {
        }
    }
    rapidjson::Document::AllocatorType& allocator = doc.GetAllocator();
    // At most four bytes are read, fewer if a terminator comes first, so a field holding "12345"
    // gives "1234" and "12" stays "12".
    const std::string passcode = FieldText(pRecord->Passcode, 4);
    // StringRef stores only a pointer to the name, so the names must outlive the document, as
    // these constants do. The passcode is a local string and is copied into the document's
    // allocator instead.
    doc.AddMember(rapidjson::StringRef(mqappsettings::kFpLocked), pRecord->FpLocked != 0, allocator);
    doc.AddMember(rapidjson::StringRef(mqappsettings::kFpDisabled), pRecord->FpDisabled != 0, allocator);
    doc.AddMember(rapidjson::StringRef(mqappsettings::kPasscode),
                  rapidjson::Value(passcode.c_str(), static_cast<rapidjson::SizeType>(passcode.size()),
                                   allocator),
                  allocator);
    return Serialise(doc);
}

void cJsonPublishAppSettings::PublishMenuInfo(const char* lastMenuInfo, const MenuInfo_s* pRecord)
{
    std::string text;
    try {
        // Only an exception stops the request here; the text "null" passes through and is sent
        // like any other.
        text = MenuInfoBody(lastMenuInfo, pRecord);
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing App Settings.");
        return;
    }
    qDebug().noquote() << "Publishing Pass Code Settings : (withheld: it carries the passcode)";
    SendAppSettings(mqnames::kTopicTouchdeckInfo, text);
}

void cJsonPublishAppSettings::PublishDefaultMenuInfo()
{
    std::string text;
    try {
        cFpJsonWriter doc;
        // This request takes no record: the flag alone asks for the defaults, and no lock values
        // are sent with it.
        doc.BeginObject(mqappsettings::kMenuInfo).Bool(mqappsettings::kDefault, true).EndObject();
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing App Settings.");
        return;
    }
    qDebug().noquote() << "Sending Default Message :" << QString::fromStdString(text);
    SendAppSettings(mqnames::kTopicFpDefaultMenuInfo, text);
}

// The caller gets no result: a failed send is logged here and not tried again.
void cJsonPublishAppSettings::SendAppSettings(const char* topic, const std::string& text)
{
    if (!Send(topic, text))
        SITE_ERROR(" sending zmq message. for Publishing App Settings.");
}
