// The media-server stand-in names a stream identifier that two publishers
// use at once: two open connections that published the same identifier are
// a collision; one open beside closed ones (a publisher that came back) is
// none, nor are connections that never published.

#include "StreamReport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Record = streampeer::cMediaServerStandIn::StreamRecord;

Record Stream(const std::string& id, bool closed)
{
    Record r;
    r.streamId = id;
    r.closed = closed;
    return r;
}

TEST(StreamCollisionTest, TwoOpenPublishersOfOneIdentifierCollide)
{
    const std::vector<Record> streams = {Stream("C7_U1_1_astream", false), Stream("C7_U1_5_dstream", false),
                                         Stream("C7_U1_1_astream", false), Stream("C7_U1_1_astream", true),
                                         Stream("C7_U1_5_dstream", true), Stream("", false), Stream("", false)};
    const auto collisions = OpenCollisions(streams);
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions.at("C7_U1_1_astream"), 2u);
    EXPECT_EQ(CollisionLines(collisions),
              "COLLISION: stream C7_U1_1_astream published by 2 connections at once (publishers sharing the "
              "identifier; its records above mix them)\n");
}

TEST(StreamCollisionTest, APublisherThatCameBackIsNoCollision)
{
    const std::vector<Record> streams = {Stream("C7_U1_1_astream", true), Stream("C7_U1_1_astream", true),
                                         Stream("C7_U1_1_astream", false)};
    EXPECT_TRUE(OpenCollisions(streams).empty());
    EXPECT_EQ(CollisionLines({}), "");
}

} // namespace
