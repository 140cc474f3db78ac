/*
 * Each method forwards straight to one cWxPlayer member, with no logic of its own beyond repacking
 * the two Dolby results. The player holds all the state, so what one call changes, the next call
 * sees. A test can set flags through the reference accessors, run a step, then read the outcome
 * through the accessors. Instance methods act on the bound player, while the static ones take the
 * player as an argument and need no instance of this struct.
 */
#pragma once
// The player's private operations and state, for its tests only (the player
// names this struct its friend): the fixture's calls on one player, and the
// steps the other tests drive on a player they pass.

#include "boardservice/WxPlayer.h"

#include <cstdint>
#include <vector>

namespace rackd {

struct WxPlayerTestAccess {
    // Bound at initialisation and not owned: the player must outlive this struct, and the
    // reference can't be pointed at another player later.
    cWxPlayer& p;

    void RoutePresetMeters(bool route, uint32_t dma, bool step) { p.RoutePresetMeters(route, dma, step); }
    bool RouteIoMatrixMeters() { return p.RouteIoMatrixMeters(); }
    void ApplyOutputRouting() { p.ApplyOutputRouting(); }
    void ApplySpeakerDelay() { p.ApplySpeakerDelay(); }
    void ApplyChannelDelays() { p.ApplyChannelDelays(); }
    void UpdateMeterMutes() { p.UpdateMeterMutes(); }
    void SetLoudnessWaitForConf(uint32_t set) { p.SetLoudnessWaitForConf(set); }
    void SetLoudnessProcessProgram(uint32_t set) { p.SetLoudnessProcessProgram(set); }

    int GetDetectIndex(int slot, int connector, int cage, int input) { return p.GetDetectIndex(slot, connector, cage, input); }
    // PA status, Dolby channels, zoomable channels.
    std::vector<uint32_t> EvaluatePresetDolby()
    {
        // Flattening to a vector lets a test compare all three masks at once; the element order is
        // part of the contract, so {1, 2, 3} means paStatus 1, dolbyChannels 2, zoomableChannels
        // 3.
        const auto m = p.EvaluatePresetDolby();
        return {m.paStatus, m.dolbyChannels, m.zoomableChannels};
    }
    std::vector<uint32_t> EvaluateIoMatrixDolby()
    {
        const auto m = p.EvaluateIoMatrixDolby();
        return {m.paStatus, m.dolbyChannels, m.zoomableChannels};
    }
    // Here type sits between connector and cage, unlike in GetDetectIndex; all the arguments are
    // int, so a swapped pair still compiles.
    void SelectZoomSource(int slot, int connector, int type, int cage, int input, int pair)
    {
        p.SelectZoomSource(slot, connector, type, cage, input, pair);
    }
    void SelectZoomPair(int pair) { p.SelectZoomPair(pair); }
    void SelectZoomDecoderInput() { p.SelectZoomDecoderInput(); }
    void ProcessDolbyZoom(bool restart) { p.ProcessDolbyZoom(restart); }
    void RouteDecoderMeters() { p.RouteDecoderMeters(); }
    void ApplyZoomOutputRouting() { p.ApplyZoomOutputRouting(); }

    // A non-const reference: assigning through it writes the player's field directly and runs no
    // player code.
    bool& ZoomActive() { return p.mbZoomActive; }
    bool& ZoomDecoderInput() { return p.mbZoomDecoderInput; }
    bool& DolbyMutesApplied() { return p.mbDolbyMutesApplied; }
    uint32_t& DolbyChannels() { return p.muDolbyChannels; }
    // Returned by value, so tests can read this but not set it.
    int32_t ZoomInputIndex() const { return p.miZoomInputIndex; }
    int32_t PreambleRegister() const { return p.miPreambleRegister; }
    int32_t ZoomSourcePair() const { return p.miZoomSourcePair; }
    int32_t LastPreamble() const { return p.miLastPreamble; }
    uint32_t VideoLines() const { return p.muVideoLines; }
    // By reference, so a test acts on the player's own timer and not on a copy.
    cTimer& PresetTimer() { return p.mPresetTimer; }
    int32_t RestartDelayMs() const { return p.miRestartDelayMs; }

    // In these static methods the parameter p hides the member of the same name.
    static void ConfigureVideoInput(cWxPlayer& p) { p.ConfigureVideoInput(); }
    static void ProcessPresetSdiIndexes(cWxPlayer& p) { p.ProcessPresetSdiIndexes(); }
    static void ProcessIoMatrixSdiIndexes(cWxPlayer& p) { p.ProcessIoMatrixSdiIndexes(); }
    static void SetClockLocked(cWxPlayer& p, bool locked) { p.SetClockLocked(locked); }
    static void UpdateVideoBlank(cWxPlayer& p) { p.UpdateVideoBlank(); }
    static void PublishSignalAndDolbyStatus(cWxPlayer& p, bool changed) { p.PublishSignalAndDolbyStatus(changed); }
    static void SelectSfpSlot(cWxPlayer& p) { p.SelectSfpSlot(); }
    static void PublishProbeSdiStatuses(cWxPlayer& p, bool force) { p.PublishProbeSdiStatuses(force); }
};

} // namespace rackd
