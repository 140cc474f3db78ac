#pragma once
// The simboard command line: creates a simulated board from a profile, sets
// its inputs, reads and writes its registers through the plat API like a
// program of the board, injects faults and prints the access log.

#include <iosfwd>
#include <string>
#include <vector>

class cSimBackend;

class cSimBoardTool
{
public:
    cSimBoardTool(std::ostream& out, std::ostream& err);
    // args without the program name; returns the exit status.
    int Run(const std::vector<std::string>& args);

private:
    int Create(const std::vector<std::string>& args);
    int Show(cSimBackend& sim);
    int Register(cSimBackend& sim, const std::vector<std::string>& args, bool write);
    int Set(cSimBackend& sim, const std::vector<std::string>& args);
    int Log(cSimBackend& sim, const std::vector<std::string>& args);
    // Switches the access log on or off; prints whether it is on.
    int AccessLog(cSimBackend& sim, const std::vector<std::string>& args);
    int Fault(cSimBackend& sim, const std::vector<std::string>& args);
    int Absent(cSimBackend& sim, const std::vector<std::string>& args);
    int Commands(cSimBackend& sim);
    // The HDMI monitor on the transmitter: plug, unplug, load an EDID file.
    int Monitor(cSimBackend& sim, const std::vector<std::string>& args);
    // What a person does at the panel: turn, press and release an encoder,
    // turn the volume or balance knob to a level, plug the headphones in or
    // out, close or open a GPI contact.
    int Encoder(cSimBackend& sim, const std::vector<std::string>& args);
    int Knob(cSimBackend& sim, const std::vector<std::string>& args);
    int Headphone(cSimBackend& sim, const std::vector<std::string>& args);
    int Gpi(cSimBackend& sim, const std::vector<std::string>& args);
    // One input of the model in slot (-1: "what" is missing on this board).
    int Input(cSimBackend& sim, int slot, const char* what, const std::vector<std::string>& input);
    // "fpga" -> /dev/zynq_fpga; "NODE@ADDRESS" -> slot of that bus address.
    int SlotOf(cSimBackend& sim, const std::string& name);
    int Usage();

    std::ostream& mOut;
    std::ostream& mErr;
    std::string msBoard = "main";
};
