#pragma once
// The front-panel test main (FpTestMain.cpp, linked into every widget test
// program instead of gtest_main) prepares the process before the one
// QApplication is built:
//   - QT_QPA_PLATFORM=offscreen: no display needed;
//   - font DPI pinned to 96 (UNIT_FP_TEST_DPI may name another: the unit's
//     screen has 100) and no screen scaling;
//   - FONTCONFIG_FILE: a file that admits only the DejaVu core fonts;
//   - XDG_RUNTIME_DIR: a private 0700 folder, removed at the end;
//   - Qt's own leaks of the offscreen platform suppressed, also for the Qt
//     programs a test starts (LSAN_OPTIONS);
//   - the named colours and style sheets built as every program's main does.
// Then it runs every test.

namespace fptest {

// The private runtime folder the test main made.
const char* RuntimeDir();

} // namespace fptest
