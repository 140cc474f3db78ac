/*
 * Checks that MakeScaleInfo copies a parsed meter scale selection into the fixed-size fields of
 * ScaleInfo_t, including the cutting of long names and the parser's default limits.
 */
#include "ScaleInfo.h"

#include "JsonParseAppSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ScaleInfo, CopiesTheAcceptedSelection)
{
    cMeterScalesParser scales;
    ASSERT_TRUE(scales.ParseMeterScales(
        R"({"Scale":"NORDIC","Ballistics":{"Float":"IEC_TYPE_II","Bar":"VU"},"OriginFromFp":true,)"
        R"("RedBouandry":-9,"YellowBouandry":-18})"));
    const ScaleInfo_t info = MakeScaleInfo(scales);
    EXPECT_STREQ(info.Scale, "NORDIC");
    EXPECT_STREQ(info.Float, "IEC_TYPE_II");
    EXPECT_STREQ(info.Bar, "VU");
    EXPECT_EQ(info.RedBouandry, -9);
    EXPECT_EQ(info.YellowBouandry, -18);
    EXPECT_EQ(info.OriginFromFp, 1);
}

// Names are cut to fit and stay terminated: "EXTENDEDVU" keeps 7 characters, the two ballistics
// names keep 12. The document gives no limits, so -20 and -30 have to come through from the
// parser.
TEST(ScaleInfo, LongNamesKeepTheirFields)
{
    cMeterScalesParser scales;
    ASSERT_TRUE(scales.ParseMeterScales(
        R"({"Scale":"EXTENDEDVU","Ballistics":{"Float":"IEC_TYPE_I_SLOW","Bar":"PPM_TYPE_IIb_X"},)"
        R"("OriginFromFp":false})"));
    const ScaleInfo_t info = MakeScaleInfo(scales);
    EXPECT_STREQ(info.Scale, "EXTENDE");
    EXPECT_STREQ(info.Float, "IEC_TYPE_I_S");
    EXPECT_STREQ(info.Bar, "PPM_TYPE_IIb");
    EXPECT_EQ(info.RedBouandry, -20); // the parser's defaults
    EXPECT_EQ(info.YellowBouandry, -30);
    EXPECT_EQ(info.OriginFromFp, 0);
}

} // namespace
