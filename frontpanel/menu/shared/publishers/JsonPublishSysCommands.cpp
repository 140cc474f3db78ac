/*
 * Sends unit commands and unit settings through the inherited Send. Reboot and factory reset share
 * PublishAction, which differs between them only in the action text and the two log messages. The
 * settings are built from a caller's record, and the phase pairs skip the JSON writer altogether.
 * A failed build is logged and stops the request, and a failed send is logged without a second
 * attempt.
 */
#include "JsonPublishSysCommands.h"

#include "FieldText.h"
#include "FpJsonWriter.h"
#include "MqAppSettings.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"
#include "UnitRecords.h"

#include <exception>
#include <string>

cJsonPublishSysCommands::cJsonPublishSysCommands(QObject* parent)
    : cJsonPublishWeb(parent)
{
    mpLogger = Logger::GetInstance();
    InitSocket();
}

void cJsonPublishSysCommands::PublishPhasePairs(int mask)
{
    // The mask is sent as a signed decimal number: pairs 0 and 2 shown is binary 101, so the text
    // frame is "5".
    if (!Send(mqnames::kTopicFpReqPhaseIndicatorPairs, std::to_string(mask)))
        SITE_ERROR(" sending zmq message. for Publishing Phase Pairs.");
}

// Builds the one-member action document and sends it. The caller supplies both failure texts so
// that the log tells which command failed. The action is handed to the writer without a null
// check, so callers must pass a real text.
void cJsonPublishSysCommands::PublishAction(const char* action, const char* creatingFailure,
                                            const char* sendingFailure)
{
    std::string text;
    try {
        cFpJsonWriter doc;
        doc.Text(mqappsettings::kAction, action);
        text = doc.Finish();
    } catch (const std::exception&) {
        // The message is passed as an argument of "%s" and not as the format, so a percent sign in
        // it would be printed as it stands.
        SITE_ERROR("%s", creatingFailure);
        return;
    }
    if (!Send(mqnames::kTopicFpCommandRequest, text))
        SITE_ERROR("%s", sendingFailure);
}

void cJsonPublishSysCommands::PublishReboot()
{
    PublishAction(mqappsettings::kActionReboot, " - creating JSON string for Publishing System Reboot.",
                  " sending zmq message. for Publishing System Reboot.");
}

void cJsonPublishSysCommands::PublishFactoryReset()
{
    PublishAction(mqappsettings::kActionFactoryReset, " - creating JSON string for Publishing Factory Reset.",
                  " sending zmq message. for Publishing Factory Reset.");
}

void cJsonPublishSysCommands::PublishUnitSettings(const UnitSettings_s* pUnitSettings)
{
    std::string text;
    try {
        if (pUnitSettings == nullptr)
            throw std::invalid_argument("no record");
        // The reference only shortens the lines below and is bound after the null check, since
        // dereferencing a null pointer would be undefined.
        const UnitSettings_s& unit = *pUnitSettings;
        cFpJsonWriter doc;
        // The order of the chain fixes the nesting: the members between BeginObject and EndObject
        // belong to the HDMI object, while Save and the origin follow at the top level. The origin
        // is the constant true; unit.OriginFromFp is not read.
        doc.Int(mqappsettings::kBrightness, unit.Brightness)
            .Bool(mqappsettings::kRetainUserMutes, unit.RetainUserMutes != 0)
            .Bool(mqappsettings::kAesTermination, unit.AesTermination != 0)
            .Bool(mqappsettings::kEightMetersMode, unit.EightMetersMode != 0)
            .Int(mqappsettings::kRotarySourceSelect, unit.RotarySourceSelect)
            .Int(mqappsettings::kOsdVideoInfo, unit.OSDVideoInfo)
            .BeginObject(mqappsettings::kHdmiSettings)
            .Bool(mqappsettings::kHdmiDisplay, unit.HdmiDisplay != 0)
            .Bool(mqappsettings::kUseEdid, unit.UseEdid != 0)
            .Text(mqappsettings::kPixelFormat, FieldText(unit.PixelFormat))
            .EndObject()
            .Bool(mqappsettings::kSave, unit.Save != 0)
            .Bool(mqpanel::kOriginFromFp, true);
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing Unit Settings.");
        return;
    }
    if (!Send(mqnames::kTopicFpUnitSettings, text))
        SITE_ERROR(" sending zmq message. for Publishing Unit Settings.");
}
