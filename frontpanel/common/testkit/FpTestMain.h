#pragma once
// The front-panel test main (FpTestMain.cpp, linked into every widget test
// program instead of gtest_main) prepares the process before the one
// QApplication is built:
//   - QT_QPA_PLATFORM=offscreen: no display needed;
//   - font DPI pinned to 96, or to the DPI that FP_TEST_FONT_DPI names (the
//     text-fit tests run again at the unit's 100 and at 72), and no screen
//     scaling;
//   - the panels' own fonts (cPanelFonts), as every front-panel program
//     uses them, whatever else the machine has;
//   - XDG_RUNTIME_DIR: a private 0700 folder, removed at the end;
//   - Qt's own leaks of the offscreen platform suppressed, also for the Qt
//     programs a test starts (LSAN_OPTIONS);
//   - the application font, named colours and style sheets set as every
//     program's main sets them.
// Then it runs every test.

namespace fptest {

// The private runtime folder the test main made.
const char* RuntimeDir();

// The font DPI the tests run at (96 unless FP_TEST_FONT_DPI names another).
int FontDpi();

} // namespace fptest
