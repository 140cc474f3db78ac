#include "boardservice/WxPlayer.h"

namespace rackd {

int cWxPlayer::GetDetectIndex(int, int, int, int) const { return -1; }
cWxPlayer::DolbyMasks_t cWxPlayer::EvaluatePresetDolby() { return {}; }
cWxPlayer::DolbyMasks_t cWxPlayer::EvaluateIoMatrixDolby() { return {}; }
bool cWxPlayer::UpdatePresetDolby() { return false; }
bool cWxPlayer::UpdateIoMatrixDolby() { return false; }
void cWxPlayer::SelectZoomSource(int, int, int, int, int, int) {}
void cWxPlayer::SelectZoomPair(int) {}
void cWxPlayer::SelectZoomDecoderInput() {}
void cWxPlayer::ProcessDolbyZoom(bool) {}
void cWxPlayer::SetZoomDmaSource() {}
void cWxPlayer::RouteDecoderMeters() {}
void cWxPlayer::RouteZoomPairMeters() {}
void cWxPlayer::RouteZoomDecoderMeters(int) {}
void cWxPlayer::ApplyZoomOutputRouting() {}
void cWxPlayer::PublishDlbZoom(bool, uint32_t, bool) {}
void cWxPlayer::PublishDlbZoomVideoLines() {}

} // namespace rackd
