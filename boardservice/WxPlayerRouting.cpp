#include "boardservice/WxPlayer.h"

namespace rackd {

void cWxPlayer::RoutePresetMeters(bool, uint32_t, bool) {}
bool cWxPlayer::RouteIoMatrixMeters() { return false; }
void cWxPlayer::ApplyOutputRouting() {}
void cWxPlayer::ApplySpeakerDelay() {}
void cWxPlayer::ApplyChannelDelays() {}
void cWxPlayer::UpdateMeterMutes() {}
void cWxPlayer::SetLoudnessWaitForConf(uint32_t) {}
void cWxPlayer::SetLoudnessProcessProgram(uint32_t) {}

} // namespace rackd
