#pragma once
// Cardcast's GStreamer launch texts and the caps texts it sets, as the card
// runs them, and their host forms for the simulated card (UNIT_SIM): the
// card's platform elements (ALSA capture of hw:0,1, v4l2 capture with
// io-mode 4, the OpenMAX H.264 encoder) are replaced by the simulated
// capture source of the unitsim plugin, videotestsrc and openh264enc,
// keeping every element name the code looks up.

#include "LaunchElements.h"

#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace cardcast {

enum class Platform { Card, Simulated };

// UNIT_SIM set and not "0" selects the simulated card's texts.
Platform PlatformFromEnvironment();

// Eight captured channels split into four stereo application sinks
// ("sink0".."sink3").
std::string CaptureText(Platform platform);
// The video capture, with the encoder's target bitrate (kbit/s).
std::string VideoCaptureText(Platform platform, int bitrate);
// WebRTC pipelines of the video stream (0), an audio stream (1..4) and the
// data stream (5).
std::string VideoWebRtcText();
std::string AudioWebRtcText();
std::string DataWebRtcText();
// The WebRTC text of stream n.
std::string WebRtcText(int streamNumber);

// Caps set on "filterXRaw" and "filterXEncIn", and on "filterxh264".
std::string RawVideoCaps(Platform platform, int width, int height);
std::string H264Caps(int width, int height);

// The data stream's silent track comes from audiotestsrc, which by default
// makes buffers as fast as the encoder takes them: a whole core spent on
// silence. This makes every audiotestsrc of the pipeline a live source,
// producing in real time.
void PaceSilentTrack(GstElement* pipeline);

// Each stereo pair of the capture is put together by an interleave or
// audiointerleave element. Left to themselves they take each output
// channel's position from their inputs' caps; an input whose caps have not
// arrived yet counts as unpositioned, and an element that starts that way
// describes its pair as unpositioned stereo (mask 0) and may put its inputs
// out of order (right first), for good. This fixes every such element of the
// pipeline to front left (its first input) and front right (its second)
// from its first buffer on. Call it before the pipeline starts. True when
// the pipeline had at least one such element and each took the positions.
[[nodiscard]] bool PositionCapturePairs(GstElement* pipeline);

// An audiointerleave behind a live capture keeps an output clock of its own:
// by default it starts counting at the pipeline's start and, should its
// latency pass before the first caps of any input reach it (a loaded
// machine, a slow first capture period), it cannot size an output buffer
// and stops the whole capture with "not negotiated". This makes each such
// element start its output at its first input buffer instead, whose caps
// always come before it, so the output clock never runs without a format.
// Call it before the pipeline starts. True when the pipeline had at least
// one such element and each took the setting.
[[nodiscard]] bool StartPairsAtTheirFirstInput(GstElement* pipeline);

// An interleave element holds its own lock while it asks the element
// downstream for caps, until its inputs have their caps; the bin, whenever
// it sets its children's states, locks each element and then the one
// upstream of it. A caps query into an interleave during a state change of
// the pipeline (a link the deinterleave makes, its source negotiating again
// after one, the first caps of each input) could so wait for good with the
// state change: a stop just after the start hung so. This answers each
// interleave's caps queries at its own output with what its sink answers,
// taken here, before the pipeline runs: the query then takes no lock of
// another element. True when every interleave of the pipeline feeds a sink
// (whose answer does not change while it runs).
[[nodiscard]] bool AnswerInterleavesForTheirSinks(GstElement* pipeline);

// The capture pipeline of platform, parsed and readied for its start
// (PositionCapturePairs, StartPairsAtTheirFirstInput,
// AnswerInterleavesForTheirSinks) but not yet playing;
// nullptr (with the reason in *error) when it could not be made so. The
// caller owns the pipeline. It holds the elements, caps and links of
// CaptureText(platform), every one made before it plays: each caps filter
// on a deinterleave pad is a capsfilter element from the start, so that no
// element joins or leaves the pipeline from a streaming thread. Start it
// with PlayCapture.
GstElement* LaunchCapture(Platform platform, std::string* error);

// Sets the capture pipeline playing, its data held before the deinterleave
// until the pipeline's own state change has returned. The deinterleave
// makes and links its pads with the first data. While the bin sets its
// children's states it locks each sink and then the element upstream of
// it, and each link made meanwhile makes it do so for all of them anew:
// held, no link is made during the walk (an interleave's caps queries once
// made it hang there; AnswerInterleavesForTheirSinks now keeps them off the
// sinks' locks at any time). Held, the capture loses at most its first
// period. False when the pipeline does not play.
[[nodiscard]] bool PlayCapture(GstElement* pipeline);

} // namespace cardcast
