#pragma once
// Writers of the hardware manager's status documents: the HwmMessage
// document ("HwmSignalStatus" for the unit's preset, the probe topic
// "HwmProbeSDIStatus-1" for the probe's input matrix), the Dolby channel
// array and the Dolby zoom document. HwmJsonMessageCreater writes the unit's
// form (ending with the stream texts); HwmIOMXJsonMessageCreater the probe's
// (with "VidHdrStatus", without the stream texts). "SDIMeterNo" is written
// only when it is not 0. Members in a fixed order, texts escaped by the JSON
// writer, compact.
//
// The player fills the public record and asks for a document; the text
// stays valid until the writer writes again. Process-wide objects
// (cSingleton); reactor thread only.

#include "LogSite.h"
#include "MqSignalStatus.h"

#include <cstdint>
#include <string>

template <class T> class cSingleton;

namespace rackd {

// The hardware-manager status record, as written and as read back from a
// received "HwmStatusOrRequest".
struct HwmMessage_t {
    int32_t slot = -1;
    int32_t presetCount = -1;
    int32_t hdrStatus = mqsignal::kHdrStatusNone;
    int32_t vidHdrStatus = mqsignal::kHdrStatusNone;
    uint32_t sdiMeterNo = 0;
    uint32_t encodedStatus = 0;
    uint32_t vidEncodedStatus = 0;
    uint32_t paStatus = 0;
    uint32_t zoomableDolbyChannels = 0;
    uint32_t dolbyChannels = 0;
    uint32_t clkSrcLockStatus = 0;
    uint32_t presetInputLockStatus = 0;
    bool dolbyAutoMute = false;
    bool isVideoEnabled = false;
    int32_t type = 0;
    int32_t status = 0;
    int32_t request = 0;
    uint32_t streamIndices3210 = 0;
    uint32_t streamIndices7654 = 0;
    std::string signalStatusStr; // at most 63 characters are written
    std::string vidSignalStatusStr;
    std::string outStreamBitRate;
    std::string outStreamResolution;
};

class HwmJsonMessageCreater
{
public:
    static HwmJsonMessageCreater* GetInstance();
    static void DeleteInstance();
    virtual ~HwmJsonMessageCreater() = default;
    HwmJsonMessageCreater(const HwmJsonMessageCreater&) = delete;
    HwmJsonMessageCreater& operator=(const HwmJsonMessageCreater&) = delete;

    // The documents; null after a failure (logged).
    const char* CreateHwmMessage();
    // 16 texts, one per meter: "PCM" (Dolby bit clear), "Zoomable" (Dolby
    // and zoomable bits set), "Dolby".
    const char* CreateDolbyChannelArray();
    const char* CreateDolbyZoomMessage(uint32_t pair, uint32_t inputSrcIndex, uint32_t sourcePair,
                                       uint32_t preambleStats, uint32_t connectorType, uint32_t inputType,
                                       bool clockLocked);

    HwmMessage_t mMessage;

    SITE_LOG_MEMBERS

protected:
    friend class cSingleton<HwmJsonMessageCreater>;
    explicit HwmJsonMessageCreater(bool probe = false);

private:
    bool mbProbe;
    std::string msMessage;
    std::string msChannels;
    std::string msZoom;
};

class HwmIOMXJsonMessageCreater : public HwmJsonMessageCreater
{
public:
    static HwmIOMXJsonMessageCreater* GetInstance();
    static void DeleteInstance();

private:
    friend class cSingleton<HwmIOMXJsonMessageCreater>;
    HwmIOMXJsonMessageCreater() : HwmJsonMessageCreater(true) {}
};

} // namespace rackd
