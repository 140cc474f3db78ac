/*
 * Prepares the process, runs the tests inside one QApplication and cleans up. Environment
 * variables and application attributes are set before the application is built, because Qt reads
 * them as it starts; font, colours and styles follow once it exists. The runtime folder's path and
 * the font DPI stay in two globals that the accessors read.
 */
#include "FpTestMain.h"
#include "QtLeakSuppressions.h"

#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "style/PanelFonts.h"
#include "style/SystemColor.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>

namespace {

std::string gRuntimeDir;
constexpr int kDefaultDpi = 96;
int gFontDpi = kDefaultDpi;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // A non-zero result, when an entry cannot be removed, ends the walk there.
    return ::remove(path);
}

// Qt programs the tests start (fpimagegen, the front panels) get the same
// suppressions through LSAN_OPTIONS.
void PassLeakSuppressionsToChildren()
{
    const std::string file = gRuntimeDir + "/qt-leaks.supp";
    FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr)
        return;
    std::fputs(__lsan_default_suppressions(), out);
    std::fclose(out);
    const char* previous = std::getenv("LSAN_OPTIONS");
    std::string options = "suppressions=" + file;
    // A colon separates options, so what the caller had set is kept in front of the suppression
    // file.
    if (previous != nullptr && previous[0] != '\0')
        options = std::string(previous) + ":" + options;
    ::setenv("LSAN_OPTIONS", options.c_str(), 1);
}

// The DPI FP_TEST_FONT_DPI names (a whole number from 50 to 300), else 96.
int RequestedDpi()
{
    const char* text = std::getenv("FP_TEST_FONT_DPI");
    if (text == nullptr || text[0] == '\0')
        return kDefaultDpi;
    char* end = nullptr;
    const long dpi = std::strtol(text, &end, 10);
    // Text left after the digits rejects the value: "100" passes, "100x" falls back to 96.
    if (*end != '\0' || dpi < 50 || dpi > 300) {
        std::fprintf(stderr, "FP_TEST_FONT_DPI=%s is not a DPI from 50 to 300: the tests run at %d\n", text,
                     kDefaultDpi);
        return kDefaultDpi;
    }
    return int(dpi);
}

void PrepareEnvironment()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gFontDpi = RequestedDpi();
    ::setenv("QT_FONT_DPI", std::to_string(gFontDpi).c_str(), 1);
    ::setenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0", 1);
    ::setenv("QT_SCALE_FACTOR", "1", 1);
    ::unsetenv("QT_SCREEN_SCALE_FACTORS");
    char pattern[] = "/tmp/fprt-XXXXXX";
    // mkdtemp writes the chosen name into the array. If it fails, the folder name stays empty,
    // XDG_RUNTIME_DIR is left as it was and the tests still run.
    if (::mkdtemp(pattern) != nullptr) {
        gRuntimeDir = pattern;
        ::setenv("XDG_RUNTIME_DIR", pattern, 1);
        PassLeakSuppressionsToChildren();
    }
}

} // namespace

const char* fptest::RuntimeDir()
{
    return gRuntimeDir.c_str();
}

int fptest::FontDpi()
{
    return gFontDpi;
}

int main(int argc, char** argv)
{
    // A page laid out in another machine's fonts proves nothing about the
    // unit's screen.
    if (!cPanelFonts::Use())
        return 1;
    PrepareEnvironment();
    // This attribute holds fonts at 96, so it stays off when another DPI was requested.
    if (gFontDpi == kDefaultDpi)
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 1;
    {
        QApplication app(argc, argv);
        cPanelFonts::SetApplicationFont();
        cSysColor::Init();
        cButtonStyle::Init();
        cLabelStyle::Init();
        result = RUN_ALL_TESTS();
    }
    // The application is gone by now. FTW_DEPTH visits contents before their folder, and FTW_PHYS
    // removes links without following them.
    if (!gRuntimeDir.empty())
        ::nftw(gRuntimeDir.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    return result;
}
