#pragma once
// How the hardware manager itself reacts to the front encoders, installed in
// every encoder of the set at start-up (cEncoderSet::SetCallbacks). The topic
// is compared without regard to case over at most 128 characters; topics
// other than the two knobs', and a null topic, are ignored. Both return 0.
//   OnEncoderReleased: Right-Top (balance knob) re-centres the balance;
//                      Left-Top (volume knob) is a mute or dim-cycle press.
//   OnEncoderTurned:   Right-Top and Left-Top mark their knob as turned (the
//                      logic moves the level itself).

namespace rackd {

int OnEncoderReleased(const char* topic);
int OnEncoderTurned(const char* topic);

} // namespace rackd
