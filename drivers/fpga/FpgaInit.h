#pragma once
// Brings the main board's logic into its working state once per program start
// (about 3.3 s, the waits of the reset sequence): creates the shared register
// objects, releases the receive and transmit paths, sets the global control
// register's start-up state with the internal clock, clears the meters,
// releases the scaler, zeroes the output mixers and logs the logic version.
// 0 when every step that reports a result succeeded.

[[nodiscard]] int FpgaInit();
