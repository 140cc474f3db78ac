#pragma once

// LeakSanitizer's suppressions for the Qt programs of the tests (the widget
// tests' main, the benchmarks with a main of their own, and through
// LSAN_OPTIONS the Qt programs those start): Qt's offscreen platform never
// frees its screen objects, which are not ours to mend. A leak of our own
// still shows: its stack starts in our code.
//
// Linking the object library fpqtleaks defines them; LeakSanitizer reads
// them at exit through this hook.
extern "C" const char* __lsan_default_suppressions();
