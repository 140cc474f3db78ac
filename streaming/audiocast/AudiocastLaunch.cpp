/*
 * Holds the fixed pipeline description: timestamped source audio is converted, rate-corrected,
 * Opus-encoded and sent as RTP payload 97 to sendrecv.
 */
#include "AudiocastLaunch.h"

namespace audiocast {

std::string LaunchText()
{
    return "webrtcbin bundle-policy=max-bundle name=sendrecv zorvikdmasrc do-timestamp=true ! audioconvert name=fs ! "
           "audiorate ! queue ! opusenc bitrate-type=1 complexity=0 ! opusparse ! rtpopuspay ! queue ! "
           "application/x-rtp,media=audio,encoding-name=OPUS,payload=97 ! sendrecv. ";
}

} // namespace audiocast
