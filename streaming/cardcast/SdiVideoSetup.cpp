/*
 * Maps a decoded picture format and scan to log lines and media-ctl argument vectors, without
 * running anything. SdiVideoSetupFor picks the size and scan, and small builders turn them into
 * one command each for the input block, the scaler's input and its output. A format that gets no
 * commands returns early with its format line alone.
 */
#include "SdiVideoSetup.h"

namespace cardcast {

namespace {

std::vector<std::string> MediaCtl(const std::string& format)
{
    return {"media-ctl", "-v", "-V", format};
}

std::string InputFormat(const char* size, bool interlaced)
{
    return std::string("\"80070000.tpg\":0 [fmt:UYVY8_1X16/") + size + (interlaced ? " field:interlaced]" : " field:none]");
}

std::string ScalerInput(const char* size)
{
    return std::string("\"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/") + size + " field:none]";
}

// The two blanks before the bracket are the scaler's command as it stands.
std::string ScalerOutput(int width, int height)
{
    return "\"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/" + std::to_string(width) + "x" + std::to_string(height) +
           " field:none]";
}

} // namespace

bool OutputResolutionInRange(int width, int height)
{
    // Both ends are included: 4096 x 2160 passes, while 4097 x 2160 or a width of 0 does not.
    return width >= 1 && width <= kMaxVideoWidth && height >= 1 && height <= kMaxVideoHeight;
}

SdiVideoSetup SdiVideoSetupFor(int pictureFormat, int scan, int outWidth, int outHeight)
{
    SdiVideoSetup s;
    const char* size = nullptr;
    // The scan decides for the 1080 and 720 formats; cases 8 and 9 override it to interlaced.
    bool interlaced = scan == 1;
    switch (pictureFormat) {
    case 0:
    case 3:
        s.formatLine = pictureFormat == 0 ? "VID FORMAT:1920 x 1080 (SMPTE 274)" : "VID FORMAT:1920 x 1080 (SMPTE 295)";
        s.failureLine = "Failed to execute media-ctl for 1080";
        size = "1920x1080";
        break;
    case 1:
        s.formatLine = "VID FORMAT:1280 x 720";
        s.failureLine = "Failed to execute media-ctl for 720";
        size = "1280x720";
        break;
    case 2:
        s.formatLine = "VID FORMAT:2048 x 1080";
        // No commands here, and outputInRange keeps its default of true without any check.
        return s;
    case 8:
        s.formatLine = "VID FORMAT: NTSC 720x486 ";
        s.failureLine = "Failed to execute media-ctl for 525i";
        size = "720x486";
        interlaced = true;
        break;
    case 9:
        s.formatLine = "VID FORMAT: PAL 720x576 ";
        s.failureLine = "Failed to execute media-ctl for 625i";
        size = "720x576";
        interlaced = true;
        break;
    default:
        s.formatLine = "VID FORMAT: Unknown VID Format";
        return s;
    }
    s.commands.push_back(MediaCtl(InputFormat(size, interlaced)));
    // The scaler input is field:none even when the input block was set to interlaced.
    s.commands.push_back(MediaCtl(ScalerInput(size)));
    s.outputInRange = OutputResolutionInRange(outWidth, outHeight);
    // An output out of range drops only this third command; the first two stay.
    if (s.outputInRange)
        s.commands.push_back(MediaCtl(ScalerOutput(outWidth, outHeight)));
    return s;
}

} // namespace cardcast
