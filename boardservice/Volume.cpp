/*
 * Keeps the output level in step with the hardware register and carries out volume, mute and dim
 * requests. The request functions only set flags; Process reads the register back, corrects the
 * state from the level and then handles at most one kind of request, in a fixed order of priority.
 * muRestoreVolume, the level a mute or dim returns to, is shared by all handlers and must be saved
 * before WriteLevel changes muCurVolume. The state is published after each handled request and
 * when the read-back finds a change.
 */
#include "boardservice/Volume.h"

#include "FpgaVolume.h"
#include "LogRate.h"
#include "MqNames.h"
#include "MqVolume.h"
#include "Singleton.h"
#include "StateSink.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace rackd {

Logger* cVolume::mpLogger = nullptr;
LogLevel_e cVolume::mLogLevel = MsgLevel_Info;

namespace {
constexpr int kNormal = 0;
constexpr int kDimmed = 1;
constexpr int kMuted = 2;
} // namespace

cVolume::cVolume()
{
    mpLogger = Logger::GetInstance();
    mpFpgaVolume = cFpgaVolume::GetInstance();
}

cVolume* cVolume::GetInstance()
{
    // Tells the creating call from later ones, as Init sets the level to 0 and must not run again
    // on a plain lookup.
    bool created = false;
    cVolume* p = cSingleton<cVolume>::GetOrCreate(
        [&created] {
            created = true;
            return new cVolume();
        },
        [](const char* what) { SITE_ERROR("Exception in cVolume::GetInstance%s.", what); });
    if (created && p != nullptr)
        p->Init();
    return p;
}

cVolume* cVolume::Existing() { return cSingleton<cVolume>::Existing(); }
void cVolume::DeleteInstance() { cSingleton<cVolume>::Delete(); }

void cVolume::Init()
{
    if (mpFpgaVolume == nullptr)
        return;
    const int off = 0;
    // Each failure is logged by the register layer; the next request retries.
    (void)mpFpgaVolume->SetVolume(0);
    (void)mpFpgaVolume->WriteRdrwBit30(1);
    (void)mpFpgaVolume->WriteVbassCntl(&off);
}

bool cVolume::RequestVolume(uint32_t value)
{
    // A refused request leaves an earlier one that is still waiting as it was.
    if (value > kMaxLevel) {
        SITE_WARN_LIMITED("Volume request %u refused: the level is 0 to %u", value, kMaxLevel);
        return false;
    }
    muReqVolume = value;
    mbVolumeReq = true;
    return true;
}

void cVolume::RequestMute(bool on)
{
    mbMuteReq = true;
    mbMuteReqOn = on;
    mbPublishPending = true;
}

void cVolume::RequestDim(bool on)
{
    mbDimReq = true;
    mbDimReqOn = on;
    mbPublishPending = true;
}

void cVolume::OnKnobPressed()
{
    // A press asks for one kind of toggle and cancels the other. These are flags, not counters, so
    // two presses before the next step toggle once.
    mbDimToggleReq = mbDimOnPress;
    mbMuteToggleReq = !mbDimOnPress;
    mbPublishPending = true;
}

void cVolume::OnKnobTurned() { mbKnobTurned = true; }

void cVolume::SetScaleConf(int type, bool dimOnPress, uint32_t dimPercent, int vbassPercent)
{
    (void)SetControlType(type);
    mbDimOnPress = dimOnPress;
    // Drops a press made under the other setting, which would otherwise be carried out after the
    // change.
    if (dimOnPress)
        mbMuteToggleReq = false;
    else
        mbDimToggleReq = false;
    mbPublishPending = true;
    // Capped so that a dim cannot raise the level.
    muDimPercent = std::min<uint32_t>(dimPercent, 100);
    (void)SetVBassPercent(vbassPercent);
}

int cVolume::SetControlType(int type)
{
    if (mpFpgaVolume == nullptr)
        return 1;
    return mpFpgaVolume->WriteRdrwBit30(uint32_t(type) & 1u);
}

int cVolume::SetVBassPercent(int percent)
{
    miVBassPercent = percent;
    int coefficient = 0;
    if (percent >= 1 && percent <= 100) {
        // 50 percent gives 4194303.5 - 16777215 = -12582911.5, rounded to -12582912 and masked to
        // 0x1400000; 100 percent gives -8388608, or 0x1800000. A percentage outside 1 to 100 skips
        // this and writes 0.
        const double x = percent / 100.0 * 8388607.0 - 16777215.0;
        const int32_t n = int32_t(std::lround(x));
        // A 25-bit two's-complement coefficient.
        coefficient = int(uint32_t(n) & 0x1FFFFFFu);
        // Each scale document a peer sends sets it: at its rate gate's pace.
        PRINTF_LIMITED("Percent: %d%% => Value: %d::0x%06x\n", percent, n, unsigned(coefficient));
    }
    if (mpFpgaVolume == nullptr)
        return 0;
    return mpFpgaVolume->WriteVbassCntl(&coefficient);
}

uint32_t cVolume::HundredthsOfFullScale(uint32_t level)
{
    if (level == 0)
        return 0;
    const float percent = float(double(level) * 100.0 / double(kMaxLevel));
    if (percent > 100.0f)
        return 10000;
    // Truncates to hundredths of a percent: a quarter of kMaxLevel gives 2500, the full level
    // 10000.
    return uint32_t(percent * 100.0f);
}

uint32_t cVolume::DimLevel(uint32_t level) const
{
    const float dimmed = float(double(muDimPercent) * double(level) / 100.0);
    // Rounds down, so a small level can dim to silence: 20 percent of 4 is 0.8 and gives 0, which
    // LevelCheck then treats as muted.
    return uint32_t(std::floor(dimmed));
}

bool cVolume::WriteLevel(uint32_t level)
{
    if (mpFpgaVolume == nullptr || mpFpgaVolume->SetVolume(level) != 0)
        return false;
    // Updated only after a successful write, so the next ReadBack does not take our own change for
    // one made at the knob.
    muCurVolume = level;
    return true;
}

void cVolume::Process()
{
    // Must precede ReadBack: turning the knob ends a mute or dim, and the level it left becomes
    // the new restore level.
    if (mbKnobTurned) {
        mbMuted = false;
        miState = kNormal;
        miDimCycleUp = 0;
    }
    uint32_t lastRead = 0;
    ReadBack(&lastRead);
    LevelCheck();
    // One request per step. A lower one keeps its flag and is handled later, unless the handler
    // that ran cancels it.
    if (mbVolumeReq)
        HandleVolumeRequest(lastRead);
    else if (mbMuteToggleReq)
        HandleMuteToggle();
    else if (mbMuteReq)
        HandleMuteRequest();
    else if (mbDimToggleReq)
        HandleDimToggle();
    else if (mbDimReq)
        HandleDimRequest();
    else
        return;
    PublishState();
}

// A change is published now and, through the pending flag, once more at the
// next step.
void cVolume::ReadBack(uint32_t* lastRead)
{
    int value = 0;
    if (mpFpgaVolume == nullptr || mpFpgaVolume->GetVolume(&value) != 0)
        return;
    const uint32_t read = uint32_t(value);
    *lastRead = read;
    if (read == muCurVolume) {
        if (mbKnobTurned) {
            muRestoreVolume = muCurVolume;
            mbKnobTurned = false;
            mbPublishPending = false;
            PublishState();
        } else if (mbPublishPending) {
            mbPublishPending = false;
            PublishState();
        }
        return;
    }
    muCurVolume = read;
    // While muted or dimmed the restore level is kept, or the reduced level would replace the one
    // to return to.
    if (!mbMuted && miState == kNormal)
        muRestoreVolume = read;
    if (mbKnobTurned) {
        muRestoreVolume = read;
        mbKnobTurned = false;
    }
    mbPublishPending = true;
    PublishState();
}

void cVolume::LevelCheck()
{
    // Any level of 0 counts as muted for the dim cycle, however it was reached. mbMuted is left
    // alone, as it records that a mute was asked for.
    if (muCurVolume == 0) {
        miState = kMuted;
        miDimCycleUp = 1;
        return;
    }
    mbMuted = false;
    // The restore level is not left below the current one: with 40 stored and 60 read it becomes
    // 60.
    muRestoreVolume = std::max(muRestoreVolume, muCurVolume);
}

void cVolume::HandleVolumeRequest(uint32_t lastRead)
{
    // A mute request still pending is carried out later as an unmute.
    mbVolumeReq = false;
    mbDimReq = false;
    mbMuteReqOn = false;
    mbMuteToggleReq = false;
    mbDimToggleReq = false;
    // Skips the write when the register already holds the level.
    if (muReqVolume != lastRead && WriteLevel(muReqVolume))
        PublishState();
    muRestoreVolume = muReqVolume;
    miState = kNormal;
    miDimCycleUp = 0;
}

void cVolume::HandleMuteToggle()
{
    mbMuted = !mbMuted;
    mbMuteToggleReq = false;
    mbDimToggleReq = false;
    if (!mbMuted) {
        EndMuteOrDim();
        return;
    }
    MuteFromCurrent();
}

void cVolume::HandleMuteRequest()
{
    mbMuteReq = false;
    if (mbMuteReqOn) {
        // A second mute must not reach MuteFromCurrent, which would save 0 as the level to
        // restore.
        if (mbMuted)
            return;
        mbMuted = true;
        MuteFromCurrent();
        return;
    }
    // An unmute also ends a dim.
    if (mbMuted) {
        mbMuted = false;
        EndMuteOrDim();
    } else if (muRestoreVolume != muCurVolume) {
        EndMuteOrDim();
    }
}

// Each toggle moves one place along normal, dimmed, muted, dimmed, normal. With level 100 and a
// dim of 20 percent the levels are 100, 20, 0, 20, 100. miDimCycleUp tells the two dimmed places
// apart: 0 on the way down, 1 on the way up.
void cVolume::HandleDimToggle()
{
    mbDimToggleReq = false;
    switch (miState) {
    case kNormal:
        DimFromNormal();
        break;
    case kDimmed:
        if (miDimCycleUp == 1) {
            miState = kNormal;
            if (muRestoreVolume != muCurVolume)
                WriteLevel(muRestoreVolume);
        } else {
            miState = kMuted;
            if (muCurVolume != 0)
                WriteLevel(0);
        }
        break;
    case kMuted: {
        miState = kDimmed;
        miDimCycleUp = 1;
        // Computed from the restore level, as the current level is 0 here.
        const uint32_t target = DimLevel(muRestoreVolume);
        if (target != muCurVolume)
            WriteLevel(target);
        break;
    }
    default:
        EndMuteOrDim();
        break;
    }
}

void cVolume::HandleDimRequest()
{
    mbDimReq = false;
    mbDimToggleReq = false;
    if (mbDimReqOn) {
        // A dim asked for while dimmed or muted changes nothing; dimming again would reduce the
        // level twice.
        if (miState == kNormal)
            DimFromNormal();
        return;
    }
    // An undim also ends a mute.
    if (miState == kDimmed || miState == kMuted || muRestoreVolume != muCurVolume)
        EndMuteOrDim();
}

void cVolume::MuteFromCurrent()
{
    // Muting out of a dim saves the dimmed level, so the unmute returns to that one.
    muRestoreVolume = muCurVolume;
    miState = kMuted;
    miDimCycleUp = 1;
    if (muCurVolume != 0)
        WriteLevel(0);
}

void cVolume::DimFromNormal()
{
    miDimCycleUp = 0;
    // Saved before the write below, which replaces muCurVolume with the dimmed level.
    muRestoreVolume = muCurVolume;
    miState = kDimmed;
    const uint32_t target = DimLevel(muCurVolume);
    if (target != muCurVolume)
        WriteLevel(target);
}

void cVolume::EndMuteOrDim()
{
    miState = kNormal;
    miDimCycleUp = 0;
    if (muRestoreVolume != muCurVolume)
        WriteLevel(muRestoreVolume);
}

void cVolume::PublishState()
{
    try {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        w.StartObject();
        w.Key(mqvolume::kValue);
        w.Uint(muCurVolume);
        w.Key(mqvolume::kValueInPrcnt);
        w.Uint(HundredthsOfFullScale(muCurVolume));
        w.Key(mqvolume::kMute);
        // Needs both the level and the flag, so a level turned down to 0 at the knob is not
        // reported as a mute.
        w.Bool(muCurVolume == 0 && mbMuted);
        w.Key(mqvolume::kDimCut);
        w.Int(miState);
        w.EndObject();
        (void)cStateSink::Current().Publish(mqnames::kTopicHwmVolume, sb.GetString());
    } catch (const std::exception& e) {
        // An exception ends here, so a failed publication does not break off Process.
        SITE_ERROR("Exception %s", e.what());
    }
}

} // namespace rackd
