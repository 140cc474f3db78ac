// The "Clusters" section: clusters, their meters and the valid count.

#include "ClusterSet.h"

#include "JsonHelpers.h"
#include "SettingsTestSupport.h"
#include "MeterSet.h"

#include <gtest/gtest.h>

#include <string>

using settingstest::Doc;

namespace {

// Joins the cluster id of each meter in index order, with a space after every id, the last one
// too, so an expected string must end in a space. A meter that belongs to no cluster shows as -1.
std::string ClusterIds(const cMeterSet& meters)
{
    std::string ids;
    for (int m = 0; m < meters.GetMaxAudioMeters(); ++m)
        ids += std::to_string(meters.GetClusterId(m)) + " ";
    return ids;
}

// Meters count from 1 in the document and from 0 in the set. The two clusters lie side by side, so
// an error of one in either direction would show up in the id string.
TEST(ClusterSet, ClustersFillFieldsAndAssignTheirMeters)
{
    cClusterSet clusters(16);
    cMeterSet meters(16);
    auto doc = Doc(R"([{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,
        "Type":"Stereo","Name":"Main"},{"FirstMeter":3,"NumberOfMeters":6,"Type":"5.1 Surround",
        "Name":"Surr"}])");
    EXPECT_TRUE(clusters.ParseClusterSet(doc, &meters));
    EXPECT_EQ(clusters.GetValidClustersCount(), 2);
    // FirstMeter 1 is stored as index 0. The 99 is the fallback for a missing cluster, so it would
    // give away a failed lookup.
    EXPECT_EQ(clusters.GetFirstMeter(0, 99), 0);
    EXPECT_EQ(clusters.GetNumberOfMeters(0, 99), 2);
    EXPECT_FALSE(clusters.GetMuteOnPresetRecall(0, true));
    EXPECT_EQ(clusters.GetCusterType(0), ACCT_STEREO);
    EXPECT_STREQ(clusters.GetCusterTypeStr(0), "Stereo");
    EXPECT_STREQ(clusters.GetClusterName(0), "Main");
    EXPECT_EQ(clusters.GetFirstMeter(1, 99), 2);
    EXPECT_TRUE(clusters.GetMuteOnPresetRecall(1, false)); // default stays true
    EXPECT_EQ(clusters.GetCusterType(1), ACCT_5_1);
    // The first cluster takes indexes 0 and 1. The second starts at 3 - 1 = 2 and spans six
    // meters, up to index 7, and the other eight meters keep -1.
    EXPECT_EQ(ClusterIds(meters), "0 0 1 1 1 1 1 1 -1 -1 -1 -1 -1 -1 -1 -1 ");
}

// Ranges are clipped to the meters that exist: FirstMeter 15 with 4 meters means indexes 14 to 17,
// of which 14 and 15 are assigned. FirstMeter -1 becomes index -2, so its 4 meters run from -2 to
// 1 and only 0 and 1 are assigned. FirstMeter 0 becomes -1, the same value a reset cluster holds.
TEST(ClusterSet, EdgeClustersOfTheDocument)
{
    struct Case
    {
        const char* name;
        const char* doc;
        // Expected return value. Only the element that is not an object makes it false; wrong
        // field types and odd ranges do not.
        bool ok;
        // A cluster can count as valid without owning a meter, as the row with zero meters shows.
        int valid;
        // The id is the element's position in the array: after a bad element 0, the good element 1
        // still assigns id 1 to its meter.
        const char* ids;
    } cases[] = {
        {"first meter 0 is no meter", R"([{"FirstMeter":0,"NumberOfMeters":2}])", true, 0,
         "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "},
        {"cut at the last meter", R"([{"FirstMeter":15,"NumberOfMeters":4}])", true, 1,
         "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 0 0 "},
        {"negative first meter assigns only existing meters",
         R"([{"FirstMeter":-1,"NumberOfMeters":4}])", true, 1,
         "0 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "},
        {"negative count is not valid", R"([{"FirstMeter":1,"NumberOfMeters":-1}])", true, 0,
         "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "},
        {"zero meters is valid", R"([{"FirstMeter":2,"NumberOfMeters":0}])", true, 1,
         "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "},
        {"element not an object", R"([1,{"FirstMeter":1,"NumberOfMeters":1}])", false, 1,
         "1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "},
        {"huge ranges do not overflow",
         R"([{"FirstMeter":2147483647,"NumberOfMeters":2147483647},
             {"FirstMeter":-2147483647,"NumberOfMeters":2147483647},
             {"FirstMeter":-2147483648,"NumberOfMeters":5}])", true, 2,
         "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "},
        {"wrong types keep defaults", R"([{"FirstMeter":"1","NumberOfMeters":2.0,
             "MuteOnPresetRecall":0,"Type":5,"Name":null}])", true, 0,
         "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "},
    };
    for (const auto& c : cases) {
        // Fresh sets for each row keep the assignments of one row out of the next.
        cClusterSet clusters(16);
        cMeterSet meters(16);
        auto doc = Doc(c.doc);
        EXPECT_EQ(clusters.ParseClusterSet(doc, &meters), c.ok) << c.name;
        EXPECT_EQ(clusters.GetValidClustersCount(), c.valid) << c.name;
        EXPECT_EQ(ClusterIds(meters), c.ids) << c.name;
    }
}

// Every element claims meter index 0 under its own name, which shows both where reading stops and
// which cluster wins a shared meter.
TEST(ClusterSet, ElementsBeyondNAreIgnored)
{
    std::string text = "[";
    for (int i = 0; i < 100000; ++i)
        text += std::string(i ? "," : "") + "{\"FirstMeter\":1,\"NumberOfMeters\":1,\"Name\":\"c" +
                std::to_string(i) + "\"}";
    text += "]";
    cClusterSet clusters(16);
    cMeterSet meters(16);
    auto doc = Doc(text);
    EXPECT_TRUE(clusters.ParseClusterSet(doc, &meters));
    // Of the 100000 elements only 0 to 15 are stored, so the last name is "c15". Later clusters
    // overwrite earlier ones, which leaves index 0 with cluster 15.
    EXPECT_EQ(clusters.GetValidClustersCount(), 16);
    EXPECT_STREQ(clusters.GetClusterName(15), "c15");
    EXPECT_EQ(meters.GetClusterId(0), 15);
}

TEST(ClusterSet, NotAnArrayChangesNothing)
{
    cClusterSet clusters(4);
    // The count is set by hand to a value no parse produced, so the check after the failed parse
    // can tell "unchanged" from "reset to 0".
    clusters.SetValidClustersCount(3);
    auto doc = Doc(R"({"FirstMeter":1})");
    EXPECT_FALSE(clusters.ParseClusterSet(doc, nullptr));
    EXPECT_EQ(clusters.GetValidClustersCount(), 3);
    // Without meters nothing is counted or assigned.
    auto arr = Doc(R"([{"FirstMeter":1,"NumberOfMeters":1}])");
    EXPECT_TRUE(clusters.ParseClusterSet(arr, nullptr));
    EXPECT_EQ(clusters.GetValidClustersCount(), 0);
}

// Parsing without a meter set still fills the cluster fields, which the lookups and the copy below
// rely on.
TEST(ClusterSet, LookupsCopiesAndReset)
{
    cClusterSet clusters(4);
    auto doc = Doc(R"([{"FirstMeter":2,"NumberOfMeters":3,"MuteOnPresetRecall":false,
        "Type":"Custom","Name":"X"}])");
    ASSERT_TRUE(clusters.ParseClusterSet(doc, nullptr));
    // The id -5 cannot come from this set, so it shows whether the copy was written: it turns to 0
    // on success and must stay -5 when the lookup fails.
    cCluster copy(-5);
    EXPECT_TRUE(clusters.GetClusterForId(0, copy));
    EXPECT_EQ(copy.GetClusterId(), 0);
    EXPECT_EQ(copy.GetFirstMeter(), 1);
    EXPECT_EQ(copy.GetNumberOfMeters(), 3);
    EXPECT_FALSE(copy.GetMuteOnPresetRecall());
    EXPECT_EQ(copy.GetCusterType(), ACCT_CUSTOM);
    EXPECT_STREQ(copy.GetClusterName(), "X");
    cCluster untouched(-5);
    EXPECT_FALSE(clusters.GetClusterForId(4, untouched));
    EXPECT_EQ(untouched.GetClusterId(), -5);
    // These are the nearest ids on either side of the valid range 0 to 3.
    for (int c : {-1, 4}) {
        EXPECT_EQ(clusters.GetFirstMeter(c, 7), 7);
        EXPECT_EQ(clusters.GetNumberOfMeters(c, 8), 8);
        EXPECT_FALSE(clusters.GetMuteOnPresetRecall(c, false)); // the default, not a cluster's true
        EXPECT_EQ(clusters.GetCusterType(c), ACCT_NONE);
        EXPECT_EQ(clusters.GetCusterTypeStr(c), nullptr);
        EXPECT_EQ(clusters.GetClusterName(c), nullptr);
        EXPECT_FALSE(clusters.GetCluster(c));
    }
    clusters.ResetClusterSet();
    EXPECT_EQ(clusters.GetValidClustersCount(), 0);
    // The cluster object still exists after the reset, so its own -1 comes back and not the
    // fallback 7. The mute check below works the same way: true is the cluster's default, false
    // the fallback passed in.
    EXPECT_EQ(clusters.GetFirstMeter(0, 7), -1);
    EXPECT_TRUE(clusters.GetMuteOnPresetRecall(0, false));
    EXPECT_STREQ(clusters.GetClusterName(0), "");
    EXPECT_EQ(clusters.GetCluster(0)->GetClusterId(), 0);
}

} // namespace
