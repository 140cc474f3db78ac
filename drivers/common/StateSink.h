#pragma once
// Where the drivers send what they have to tell the rest of the unit: a JSON
// state document under a topic ("HwmHeadPhoneStatus", "HwmSfpFlowStatus",
// ...). The drivers only say it; the program decides who hears it. The
// hardware manager installs its publisher at start-up (each document then
// goes out on its states socket); until a sink is installed, and in programs
// that publish nothing (Bootprom, most tests), a sink that drops every
// document stands in, so a driver never checks whether anyone listens.
//
// Install and Current are safe from any thread; a sink's Publish is called
// from the thread that steps the driver (the reactor thread).

class cStateSink
{
public:
    // A sink uninstalls itself when it is destroyed, so Current never hands
    // out a dead one.
    virtual ~cStateSink();

    // Hands one document on. True when it was sent; false when it could not
    // be (no socket yet, a null argument, a failed send).
    [[nodiscard]] virtual bool Publish(const char* topic, const char* json) = 0;

    // The installed sink; the dropping sink while none is installed. Never
    // null.
    static cStateSink& Current();
    // Installs sink (null: back to the dropping sink) and returns the one it
    // replaces (null for the dropping sink). The caller keeps ownership.
    static cStateSink* Install(cStateSink* sink);
    // Uninstalls sink if it is the installed one.
    static void Uninstall(cStateSink* sink);
};
