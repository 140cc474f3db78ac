#pragma once
// What the unit is made of, published on the states socket: "HwmVersionInfo"
// (the logic's version, the program's version, the board identity's records,
// boot id and management MAC, the option card's part number and
// capabilities, the four SFP cages) and "HwmZORVIKOptCardInfo" (whether the
// option card is the analysis card). The document is rebuilt when the
// identity or the SFP information changed; the 1 s step publishes both
// documents after a rebuild, when forced, or once after a republish request
// (the first step publishes: a request is pending from creation). A step
// that is due before anything reported a change builds the document from
// what is known; while no document could be built nothing is published (an
// empty text is no document) and the publication stays due. Record texts
// that are not valid UTF-8 (damaged identity or SFP bytes) never hold the
// documents back: a board record whose name is such a text is left out (a
// reader finds boards by name), any other such text is published with
// U+FFFD for its damaged bytes; what was damaged is logged once, when it
// first appears.
//
// Documents go to the installed state sink (the program's states
// publisher). The printed copy of the document shows the management MAC as
// the identity's protected text: deciphered identity content is never
// printed.
//
// Process-wide singleton (cSingleton); reactor thread only. Created only
// while the states publisher exists (GetInstance gives null otherwise).

#include "LogSite.h"
#include "OptionCard.h"

#include <cstdint>
#include <string>
#include <vector>

template <class T> class cSingleton;

namespace rackd {

class cHwVersionInfo
{
public:
    static cHwVersionInfo* GetInstance();
    static cHwVersionInfo* Existing();
    static void DeleteInstance();
    cHwVersionInfo(const cHwVersionInfo&) = delete;
    cHwVersionInfo& operator=(const cHwVersionInfo&) = delete;

    // The 1 s step; force publishes even without a change.
    void UpdateAndPublish(bool force);
    // Publish at the next step even without a change.
    void RequestRepublish() { mbPublishPending = true; }
    bool IsPublishPending() const { return mbPublishPending; }

    // Rebuilds the document; a document that cannot be written keeps the
    // previous one.
    void UpdateHwVersionJsonString();
    // "HwmZORVIKOptCardInfo": {"Detected" : true} for the analysis card.
    void PublishOptCardInfo();

    const std::string& GetVersionJson() const { return msVersionJson; }
    const std::string& GetFpgaVersionText() const { return msFpgaVersion; }
    int GetOptionCardType() const { return miOptionCardType; }

    // The option card's part number by card type ("" for none).
    static const char* ExpectedPartNumber(int cardType);
    // Texts of connector and input types ("None" for others).
    static const char* ConnectorText(int connectorType);
    static const char* InputTypeText(int inputType);

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cHwVersionInfo>;
    cHwVersionInfo();
    static cHwVersionInfo* Make();
    // Logs the damaged texts when they differ from the last logged ones.
    void LogDamagedTexts(const std::vector<std::string>& damaged);

    bool mbPublishPending = true;
    bool mbBuildFailed = false; // the last build threw: not retried until a change
    uint32_t muFpgaVersion = 0;
    std::string msFpgaVersion;
    std::string msHwmVersion;
    std::string msVersionJson;
    std::string msPrintedJson;
    std::string msDamagedTexts; // the damaged texts last logged, "; "-separated
    int32_t miOptionCardType = cOptionCard::kUnreadable;
    std::vector<OptionCardPair_s> mCapabilities;
};

} // namespace rackd
