/*
 * Builds one JSON document from the board identity, the option card, the SFP cages and the version
 * texts, and publishes it together with a small option card document. The constructor reads what
 * stays fixed for the life of the object: logic version, card type and capabilities. The periodic
 * step asks the identity and the SFP manager for changes, rebuilds if needed and sends the stored
 * text. A rebuild collects the parts, repairs damaged texts, then writes the document twice, once
 * for publishing and once for printing. Build errors are caught inside the rebuild, so the step
 * carries on with the previous text.
 */
#include "boardservice/HwVersionInfo.h"

#include "boardservice/PubHandler.h"
#include "FpgaMisc.h"
#include "LogText.h"
#include "MqHwInfo.h"
#include "MqNames.h"
#include "MqSfp.h"
#include "OvrelEepromConfig.h"
#include "SfpJson.h"
#include "SfpManager.h"
#include "SfpNetworkConfigJson.h"
#include "SfpPersonality.h"
#include "Singleton.h"
#include "StateSink.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace rackd {

Logger* cHwVersionInfo::mpLogger = nullptr;
LogLevel_e cHwVersionInfo::mLogLevel = MsgLevel_Debug;

namespace {

using Value = rapidjson::Value;
constexpr const char* kHwmVersion = "KespOne-v1.7.0";
// An identity record with this name describes the option card; it is checked against the detected
// card and is not listed as a board of its own.
constexpr const char* kOptionCardRecord = "Ovrel Option Card";

// The length is bounded by the field size because a completely filled field has no terminator: a
// char[8] with 8 characters gives a text of 8.
template <size_t N> std::string FieldText(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }

// Compact, with texts checked as UTF-8 (RepairTexts has made them so): the
// readers never receive invalid JSON.
std::string Write(const rapidjson::Document& doc)
{
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>
        w(sb);
    // Accept returns false at the first text that is not valid UTF-8. The exception ends in the
    // catch of UpdateHwVersionJsonString, which leaves the stored texts as they were.
    if (!doc.Accept(w))
        throw std::runtime_error("a text is not UTF-8");
    return std::string(sb.GetString(), sb.GetSize());
}

// A text is valid when the repair has nothing to change in it.
bool IsUtf8(const std::string& text) { return LogValidUtf8(text) == text; }

// Every text value made valid UTF-8: bytes of an identity or SFP record that
// form no character become U+FFFD, so one damaged record neither blocks the
// documents nor reaches a reader as invalid JSON. Member names are the
// document's own, or board names checked before they were added. What was
// repaired is added to damaged by its place ("PcbInfo/LCD Adapter/QPN").
void RepairTexts(Value& v, SfpJsonAlloc& a, const std::string& path, std::vector<std::string>* damaged)
{
    // Walks the tree depth first; numbers and booleans fall through untouched. The length is
    // passed along with the pointer, so a text with a zero byte inside is compared in full.
    if (v.IsString()) {
        const std::string valid = LogValidUtf8(v.GetString(), v.GetStringLength());
        if (valid != std::string_view(v.GetString(), v.GetStringLength())) {
            // The allocator makes rapidjson copy the text; without it the value would point into
            // the local string, which is gone after this block.
            v.SetString(valid.c_str(), rapidjson::SizeType(valid.size()), a);
            damaged->push_back(path + ": U+FFFD for its damaged bytes");
        }
    } else if (v.IsArray()) {
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
            RepairTexts(v[i], a, path + "/" + std::to_string(i), damaged);
    } else if (v.IsObject()) {
        // The root has an empty path and adds no slash, so its member A gets the path "A", a
        // member B below it "A/B", and element 2 of an array there "A/B/2".
        for (auto& m : v.GetObject())
            RepairTexts(m.value, a, (path.empty() ? "" : path + "/") + m.name.GetString(), damaged);
    }
}

Value HwInfo(const SfpApprHw_s& hw, SfpJsonAlloc& a)
{
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqhwinfo::kHwApproved), hw.hwApproved != 0, a);
    o.AddMember(SfpJsonKey(mqhwinfo::kTamskPn), SfpJsonText(hw.partNumber, a), a);
    o.AddMember(SfpJsonKey(mqhwinfo::kVendorName), SfpJsonText(hw.vendorName, a), a);
    o.AddMember(SfpJsonKey(mqhwinfo::kVendorPn), SfpJsonText(hw.vendorPn, a), a);
    o.AddMember(SfpJsonKey(mqhwinfo::kVendorRev), SfpJsonText(hw.vendorRev, a), a);
    o.AddMember(SfpJsonKey(mqhwinfo::kDescrShort), SfpJsonText(hw.descrShort, a), a);
    o.AddMember(SfpJsonKey(mqhwinfo::kDescrLong), SfpJsonText(hw.descrLong, a), a);
    return o;
}

Value FpgaInfo(const SfpApprFpgaSw_s& sw, SfpJsonAlloc& a)
{
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqhwinfo::kFpgaFunction), sw.functionId, a);
    o.AddMember(SfpJsonKey(mqhwinfo::kSwApproved), sw.approved != 0, a);
    o.AddMember(SfpJsonKey(mqhwinfo::kTamskPn), SfpJsonText(sw.partNumber, a), a);
    o.AddMember(SfpJsonKey(mqhwinfo::kDescrShort), SfpJsonText(sw.descrShort, a), a);
    o.AddMember(SfpJsonKey(mqhwinfo::kDescrLong), SfpJsonText(sw.descrLong, a), a);
    return o;
}

// Describes one cage in growing detail: an empty cage has the three flags only, a plain module
// adds its hardware, and a software defined module adds FPGA, network and personality data. A null
// cage counts as empty.
Value Cage(const SfpCageInfo_s* cage, SfpJsonAlloc& a)
{
    const bool present = cage != nullptr && cage->present != 0;
    const bool software = present && cage->hw.swDefined != 0;
    // Software approval counts only where there is software: approved hardware with swDefined 0 is
    // fully approved, the same hardware with swDefined 1 and fpgaSw.approved 0 is not.
    const bool approved = present && cage->hw.hwApproved != 0 && (!software || cage->fpgaSw.approved != 0);
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqsfp::kPresent), present, a);
    o.AddMember(SfpJsonKey(mqsfp::kSoftwareDefined), software, a);
    o.AddMember(SfpJsonKey(mqhwinfo::kFullyApproved), approved, a);
    if (!present)
        return o;
    o.AddMember(SfpJsonKey(mqhwinfo::kHwInfo), HwInfo(cage->hw, a), a);
    if (!software)
        return o;
    o.AddMember(SfpJsonKey(mqhwinfo::kFpga), FpgaInfo(cage->fpgaSw, a), a);
    AddSfpNetworkConfigJson(*cage, o, a);
    o.AddMember(SfpJsonKey(mqhwinfo::kActivePers), cage->activePersonality, a);
    Value personalities(rapidjson::kArrayType);
    for (const SfpApprPers_s& p : cage->personalities) {
        Value one(rapidjson::kObjectType);
        cSfpPersonality::AddToJson(p, one, a);
        // PushBack moves the value and leaves it null, hence a new object for each personality.
        personalities.PushBack(one, a);
    }
    o.AddMember(SfpJsonKey(mqsfp::kPersonality), personalities, a);
    return o;
}

} // namespace

cHwVersionInfo::cHwVersionInfo() : msHwmVersion(kHwmVersion)
{
    mpLogger = Logger::GetInstance();
    int version = 0;
    cFpgaMisc* misc = cFpgaMisc::GetInstance();
    // If the version cannot be read, muFpgaVersion keeps its initial 0 and the text becomes "0x0".
    if (misc != nullptr && misc->GetFpgaVersion(&version) == 0)
        muFpgaVersion = static_cast<uint32_t>(version);
    char text[16];
    // The longest result is "0x" with 8 hex digits and the terminator, 11 of the 16 bytes.
    std::snprintf(text, sizeof text, "0x%x", muFpgaVersion);
    msFpgaVersion = text;
    // The identity is made (and read) once; a failed creation is not tried
    // again every second.
    (void)OvrelEepromConfig::GetInstance();
    // Without a card object the type stays kUnreadable and the capability list stays empty.
    // Neither is read again later, so a rebuild always describes the card found here.
    if (cOptionCard* card = cOptionCard::GetInstance()) {
        miOptionCardType = card->GetCardType();
        mCapabilities = card->GetCardInfoPairs();
    }
}

cHwVersionInfo* cHwVersionInfo::Make()
{
    if (cPubHandler::GetInstance() == nullptr) {
        SITE_ERROR("Error while creating cHwVersionInfo Instance.");
        return nullptr;
    }
    return new cHwVersionInfo();
}

cHwVersionInfo* cHwVersionInfo::GetInstance()
{
    // Set here as well as in the constructor, because Make and the exception handler may log
    // before a constructor has run.
    mpLogger = Logger::GetInstance();
    return cSingleton<cHwVersionInfo>::GetOrCreate(&cHwVersionInfo::Make, [](const char* what) {
        SITE_ERROR("Exception in cHwVersionInfo::GetInstance - %s.", what);
    });
}

cHwVersionInfo* cHwVersionInfo::Existing() { return cSingleton<cHwVersionInfo>::Existing(); }
void cHwVersionInfo::DeleteInstance() { cSingleton<cHwVersionInfo>::Delete(); }

const char* cHwVersionInfo::ExpectedPartNumber(int cardType)
{
    static const char* const kParts[] = {"604632", "604859", "604631", "604395", "604748", "604217"};
    // Card type 2 gives "604631". The empty text for a type outside 0 to 5 is what makes the
    // rebuild leave out the option card entry.
    return cardType >= 0 && cardType <= 5 ? kParts[cardType] : "";
}

const char* cHwVersionInfo::ConnectorText(int connectorType)
{
    static const char* const kTexts[] = {"None", "BNC", "SFP", "Optical", "XLR", "DB25", "HD15", "RJ-45", "6.35mm"};
    // The type is the index into the table, so the order of the texts is fixed: 2 is "SFP". Entry
    // 0 is never reached through the index, but keeps the others in place.
    return connectorType >= 1 && connectorType <= 8 ? kTexts[connectorType] : "None";
}

const char* cHwVersionInfo::InputTypeText(int inputType)
{
    static const char* const kTexts[] = {"None", "MADI", "SDI", "AoIP", "None", "AES",
                                         "Analog", "ASI", "VoIP.MPEG", "TOSLINK"};
    // Type 4 lies inside the range and still reads "None", from its place in the table.
    return inputType >= 1 && inputType <= 9 ? kTexts[inputType] : "None";
}

void cHwVersionInfo::UpdateAndPublish(bool force)
{
    try {
        OvrelEepromConfig* identity = OvrelEepromConfig::Existing(); // made at construction
        cSfpManager* sfp = cSfpManager::Existing();
        // With a changed identity the SFP manager is not asked at all. Nothing is lost by that,
        // since the rebuild takes the SFP information in either case.
        const bool changed =
            (identity != nullptr && identity->IsIdentityChanged()) || (sfp != nullptr && sfp->HasNewData());
        if (!changed && !force && !mbPublishPending)
            return;
        // Due without a document (nothing has reported a change yet, as
        // when the identity cannot be read): one is built from what is
        // known. A build that failed is tried again only on a change.
        if (changed || (msVersionJson.empty() && !mbBuildFailed))
            UpdateHwVersionJsonString();
        if (msVersionJson.empty())
            return; // nothing to say yet: still due, and never an empty text
        // The flag starts true and is cleared only here, after a document exists, so the step
        // stays due for as long as the text is empty. If a rebuild failed but an earlier document
        // exists, that earlier one is sent.
        mbPublishPending = false;
        PublishOptCardInfo();
        std::fprintf(stdout, "%s\n", msPrintedJson.c_str());
        (void)cStateSink::Current().Publish(mqnames::kTopicHwmVersionInfo, msVersionJson.c_str());
    } catch (const std::exception& e) {
        SITE_ERROR("cHwVersionInfo::UpdateAndPublish Exception %s", e.what());
    }
}

void cHwVersionInfo::PublishOptCardInfo()
{
    char text[64];
    std::snprintf(text, sizeof text, "{\"%s\" : %s}", mqhwinfo::kDetected,
                  miOptionCardType == cOptionCard::kAnalysisCard ? "true" : "false");
    (void)cStateSink::Current().Publish(mqnames::kTopicHwmZORVIKOptCardInfo, text);
}

// Parts are built as separate values and moved into the document at the end. AddMember leaves the
// moved value null, so each part has to be complete before it is added.
void cHwVersionInfo::UpdateHwVersionJsonString()
{
    try {
        rapidjson::Document doc(rapidjson::kObjectType);
        SfpJsonAlloc& a = doc.GetAllocator();
        OvrelEepromConfig* identity = OvrelEepromConfig::Existing();
        const std::string expected = ExpectedPartNumber(miOptionCardType);

        Value pcb(rapidjson::kObjectType);
        std::vector<std::string> damaged; // texts that are not valid UTF-8, and what became of them
        std::string artRev, assyRev;
        bool cardRecordMatched = false;
        // Cleared before the records are read: a change reported later marks the identity again,
        // and a build that throws further down is not repeated for the same change.
        if (identity != nullptr)
            identity->ClearIdentityChanged();
        // Board records and boot id come from the clear area only once it
        // was read: an unread mirror holds erased bytes, not records.
        const bool records = identity != nullptr && identity->IsClearAreaAvailable();
        if (records) {
            for (int i = 0; i < promlayout::kPcbRecords; ++i) {
                PromPcbInfo_t r;
                if (identity->GetPcbInfo(i, &r) != 0)
                    continue;
                const std::string qpn = FieldText(r.qpn);
                // The card's own record only supplies the two revisions. Should several records
                // match, the last one's revisions are used.
                if (FieldText(r.name) == kOptionCardRecord) {
                    // With no readable card, or a type without a part number, there is nothing to
                    // compare with, so the record is passed over without an error.
                    if (miOptionCardType == cOptionCard::kUnreadable || expected.empty())
                        continue;
                    // A record for another card must not lend its revisions to this one. The entry
                    // below then carries the expected part number without them, and the error for
                    // a missing record follows too.
                    if (qpn != expected) {
                        SITE_ERROR("Option Card Id in EEPROM is %s does not match with %s.", qpn.c_str(),
                                   expected.c_str());
                        continue;
                    }
                    cardRecordMatched = true;
                    artRev = FieldText(r.artRev);
                    assyRev = FieldText(r.assyRev);
                    continue;
                }
                // A reader finds a board by its name: one that is no text
                // names nothing it knows.
                if (!IsUtf8(FieldText(r.name))) {
                    damaged.push_back("PcbInfo record " + std::to_string(i) + ": its name, the record left out");
                    continue;
                }
                Value record(rapidjson::kObjectType);
                record.AddMember(SfpJsonKey(mqhwinfo::kQpn), SfpJsonText(r.qpn, a), a);
                record.AddMember(SfpJsonKey(mqhwinfo::kAssyRev), SfpJsonText(r.assyRev, a), a);
                record.AddMember(SfpJsonKey(mqhwinfo::kArtRev), SfpJsonText(r.artRev, a), a);
                pcb.AddMember(SfpJsonText(r.name, a), record, a);
            }
        }
        // The entry follows from the detected card type, not from the identity, so it appears even
        // if no record was readable. Only the revisions depend on a matching record, and an empty
        // one is left out.
        if (!expected.empty()) {
            Value card(rapidjson::kObjectType);
            card.AddMember(SfpJsonKey(mqhwinfo::kQpn), SfpJsonText(expected, a), a);
            if (!assyRev.empty())
                card.AddMember(SfpJsonKey(mqhwinfo::kAssyRev), SfpJsonText(assyRev, a), a);
            if (!artRev.empty())
                card.AddMember(SfpJsonKey(mqhwinfo::kArtRev), SfpJsonText(artRev, a), a);
            Value capabilities(rapidjson::kArrayType);
            for (const OptionCardPair_s& p : mCapabilities) {
                // Connector type 1 with input type 5 gives "BNC.AES"; a pair of unknown types
                // gives "None.None".
                const std::string text =
                    std::string(ConnectorText(p.connectorType)) + "." + InputTypeText(p.inputType);
                capabilities.PushBack(SfpJsonText(text, a), a);
            }
            card.AddMember(SfpJsonKey(mqhwinfo::kCapabilities), capabilities, a);
            pcb.AddMember(SfpJsonKey(mqhwinfo::kOptionCard), card, a);
            // Once per missing record, not on every rebuild of a card that has one.
            if (!cardRecordMatched)
                SITE_ERROR("Option Card Id in EEPROM not programmed for QPN = %s Id=%d.", expected.c_str(),
                           miOptionCardType);
        }

        Value cages(rapidjson::kArrayType);
        const SfpCageInfo_s* info = nullptr;
        if (cSfpManager* sfp = cSfpManager::Existing())
            info = sfp->TakeSfpInfo();
        // Every cage gets an element, so the position in the array is the cage number. Without SFP
        // information all of them are reported as not present.
        for (int c = 0; c < kSfpCages; ++c)
            cages.PushBack(Cage(info != nullptr ? &info[c] : nullptr, a), a);

        Value present(rapidjson::kArrayType);
        present.PushBack(miOptionCardType != cOptionCard::kUnreadable, a);

        // Room for six two-digit groups with five separators, 17 characters, and the terminator.
        char mac[18] = "";
        if (identity != nullptr)
            (void)identity->GetManagementMacString(mac); // empty while the identity is unavailable
        cPubHandler* pub = cPubHandler::Existing();
        // A true records implies that identity is not null, so this call needs no test of its own.
        // The boot id is 0 while the clear area is unread.
        doc.AddMember(SfpJsonKey(mqhwinfo::kBootId), records ? identity->GetBootStatus() : 0, a);
        doc.AddMember(SfpJsonKey(mqhwinfo::kManagementMac), Value(mac, a), a);
        doc.AddMember(SfpJsonKey(mqhwinfo::kPcbInfo), pcb, a);
        doc.AddMember(SfpJsonKey(mqhwinfo::kFpgaVersion), SfpJsonText(msFpgaVersion, a), a);
        doc.AddMember(SfpJsonKey(mqhwinfo::kHwmVersion), SfpJsonText(msHwmVersion, a), a);
        doc.AddMember(SfpJsonKey(mqsfp::kSfpInfo), cages, a);
        doc.AddMember(SfpJsonKey(mqhwinfo::kModulePresent), present, a);
        doc.AddMember(SfpJsonKey(mqhwinfo::kSlot), pub != nullptr ? pub->GetSlot() : -1, a);
        // Has to come after the last AddMember and before the first Write, which throws on a text
        // that is still damaged. Logging before the write reports the damage even if the write
        // fails.
        RepairTexts(doc, a, "", &damaged);
        LogDamagedTexts(damaged);
        std::string published = Write(doc);
        // The published text is already written at this point; done earlier, the replacement would
        // reach the readers as well. StringRef stores just the pointer, so the constant must
        // outlive the document.
        doc[mqhwinfo::kManagementMac].SetString(rapidjson::StringRef(OvrelEepromConfig::kProtectedText));
        msPrintedJson = Write(doc);
        // Stored only after both writes have succeeded, so the published and the printed text
        // always stem from the same build.
        msVersionJson = std::move(published);
        mbBuildFailed = false;
    } catch (const std::exception& e) {
        // Stops the step from building again every second while there is no document; a successful
        // build resets it.
        mbBuildFailed = true;
        SITE_ERROR("cHwVersionInfo::UpdateHwVersionJsonString Exception %s", e.what());
    }
}

void cHwVersionInfo::LogDamagedTexts(const std::vector<std::string>& damaged)
{
    std::string paths;
    for (const std::string& p : damaged)
        paths += (paths.empty() ? "" : "; ") + p;
    // Once per damage: the document is rebuilt on every SFP change.
    if (!paths.empty() && paths != msDamagedTexts)
        SITE_ERROR("HwmVersionInfo: record texts not valid UTF-8: %s", paths.c_str());
    // Stored even when empty: damage that disappears and later returns is logged again.
    msDamagedTexts = paths;
}

} // namespace rackd
