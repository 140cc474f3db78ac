#pragma once
// The media-controller commands that set the card's video path (the input
// block "80070000.tpg" and the scaler "80080000.v_proc_ss") to one SDI
// picture format, as argument vectors for plat::RunCommand: no shell, so
// the format texts are single arguments without the shell's quotes. The
// scaler's output takes the requested output resolution, which must lie in
// 1..kMaxWidth x 1..kMaxHeight (the scaler's range; anything else reaches
// no command).

#include <string>
#include <vector>

namespace cardcast {

struct SdiVideoSetup
{
    std::string formatLine;  // "VID FORMAT:..." for the log
    std::string failureLine; // "Failed to execute media-ctl for ..." (empty: no commands)
    std::vector<std::vector<std::string>> commands;
    bool outputInRange = true; // false: the output command was refused
};

constexpr int kMaxVideoWidth = 4096;
constexpr int kMaxVideoHeight = 2160;

bool OutputResolutionInRange(int width, int height);

// pictureFormat and scan as the card's SDI status-word decoder gives them
// (scan 1: interlaced).
SdiVideoSetup SdiVideoSetupFor(int pictureFormat, int scan, int outWidth, int outHeight);

} // namespace cardcast
