#pragma once
// The hardware manager's device start-up and teardown, before and after the
// reactor: I2C buses, option card, the SDI clock generator, the logic, the
// preset player and the option card's own set-up.
//
// Main thread, before the loop starts and after it has ended.

class Logger;

namespace rackd {

// 0 when every step succeeded, 1 otherwise (each failure logged; the
// program carries on without the failed piece). A stop request cuts each
// step's waits short (the program then ends; clocks the stop kept from
// coming up are no failure):
//   1. the six I2C buses (a failure is remembered: steps 2 and 3 still run,
//      then the result is 1 before the logic is touched);
//   2. the option card (an audio-over-IP card gets 5 s to come up);
//   3. unless the board is of hardware revision 2, the Si5340 SDI clocks:
//      programmed alternately with each of its two configurations until they
//      report ready (at most 5000 rounds; a stop request ends the wait);
//   4. the logic's start-up sequence;
//   5. the preset player with the hardware revision (done once: a second
//      call with a player returns 0 at once);
//   6. the option card by type: analogue and SFP cards their set-up, the
//      audio-over-IP card with jack bit 14 of the LCD control register.
int HwInit(Logger* logger);

// Closes the I2C buses; 0.
int HwDeinit(Logger* logger);

} // namespace rackd
