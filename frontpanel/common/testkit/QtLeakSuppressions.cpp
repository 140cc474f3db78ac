// LeakSanitizer's suppressions for a Qt program of the tests that has a main
// of its own (the benchmarks): Qt's offscreen platform never frees its
// screen objects, which are not ours to mend. A leak of our own still shows:
// its stack starts in our code. The widget tests' main (FpTestMain.cpp)
// names the same.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObject::QObject\n";
}
