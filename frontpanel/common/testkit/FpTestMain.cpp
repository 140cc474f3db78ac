#include "FpTestMain.h"
#include "QtLeakSuppressions.h"

#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "style/SystemColor.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>

namespace {

std::string gRuntimeDir;

// The font resolution the widgets take: UNIT_FP_TEST_DPI when it names one
// (the unit's screen has 100 dpi, the panels were designed for 72), else
// the tests' pinned 96.
int TestDpi()
{
    const char* wanted = std::getenv("UNIT_FP_TEST_DPI");
    const int dpi = wanted != nullptr ? std::atoi(wanted) : 0;
    return dpi >= 50 && dpi <= 300 ? dpi : 96;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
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
    if (previous != nullptr && previous[0] != '\0')
        options = std::string(previous) + ":" + options;
    ::setenv("LSAN_OPTIONS", options.c_str(), 1);
}

void PrepareEnvironment()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_FONT_DPI", std::to_string(TestDpi()).c_str(), 1);
    ::setenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0", 1);
    ::setenv("QT_SCALE_FACTOR", "1", 1);
    ::unsetenv("QT_SCREEN_SCALE_FACTORS");
    ::setenv("FONTCONFIG_FILE", FP_FONTCONFIG_FILE, 1);
    char pattern[] = "/tmp/fprt-XXXXXX";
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

int main(int argc, char** argv)
{
    PrepareEnvironment();
    if (TestDpi() == 96)
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 1;
    {
        QApplication app(argc, argv);
        cSysColor::Init();
        cButtonStyle::Init();
        cLabelStyle::Init();
        result = RUN_ALL_TESTS();
    }
    if (!gRuntimeDir.empty())
        ::nftw(gRuntimeDir.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    return result;
}
