// The program support of the meter displays: the display identity. (The
// stop signals and the probe are the program kit's, tested with it.)

#include "SingletonGlobal.h"

#include "Singleton.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(SingletonGlobal, FirstCallDecides)
{
    const struct {
        const char* first;
        int value;
        int display;
    } rows[] = {{"RightMeterDisplay", 5, 2}, {"LeftMeterDisplay", 5, 1}, {"", 6, 0},
                {"leftmeterdisplay", 6, 0}, {"LeftMeterDisplay ", 6, 0}};
    for (const auto& row : rows) {
        cSingletonGlobal::DeleteInstance();
        cSingletonGlobal* first = cSingletonGlobal::GetInstance(QString::fromLatin1(row.first), row.value);
        EXPECT_EQ(first->GetDisplay(), row.display) << row.first;
        EXPECT_EQ(first->GetValue(), row.value);
        cSingletonGlobal* again = cSingletonGlobal::GetInstance(QStringLiteral("LeftMeterDisplay"), 99);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->GetDisplay(), row.display);
        EXPECT_EQ(again->GetValue(), row.value);
    }
    cSingletonGlobal::DeleteInstance();
    cSingletonGlobal::DeleteInstance(); // twice is harmless
}

} // namespace
