#pragma once
// The application-server stand-in's commands and the documents it sends for
// them: a command line ("preset 2", "volume 40", "mute on", "loudness stop",
// "resend") read into a command, and the state it leaves rendered as the
// card's preset and the volume settings.

#include <string>

struct AppCommand_t
{
    enum class Kind { Preset, Volume, Mute, Loudness, Resend };
    Kind kind = Kind::Resend;
    int value = 0; // preset 1..4, volume 0..100 %, mute/loudness 1 on, 0 off
};

struct AppState_t
{
    int preset = 1;
    int volume = 50;
    bool mute = false;
    bool loudness = true;
};

// True with *command set when the line is a command; otherwise false with
// *error saying what is accepted.
bool ParseAppCommand(const std::string& line, AppCommand_t* command, std::string* error);

// Preset N (1..4): 8, 4, 2 or 1 clusters of equal size over the 16 meters
// (odd meters left, even right), each meter the embedded channel of its
// number on the main board's SDI input 1 (BNC cage 1 of slot 0), that input
// the clock. It is the unit's preset for Rackd's player and the input
// matrix of the probe (meter set 1) for Rackd and Cardd alike: the analysis
// card measures the input the main board routes to it.
std::string MainPreset(int preset);

// "Value" is the 10-bit volume register, "ValueInPrcnt" the percentage.
std::string VolumeDocument(const AppState_t& state);
