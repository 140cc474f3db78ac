// The publishers' admission on real sockets of this process: connections
// that a publisher's ledger would serve once its owner has seen the newest
// served ones (its window of unseen connections is full) wait among the
// unjudged, and a crowd of them must not keep the drop watch's thread busy:
// the admission asks to be woken only for its next look at the owner's
// progress, however many wait.

#include "MqAdmission.h"

#include "MqPeerLedger.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Clock = cMqAdmission::Clock;

// Connected pairs of local sockets, the accepted end of each first.
class cSocketPairs
{
public:
    explicit cSocketPairs(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            int ends[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                break;
            mAccepted.push_back(ends[0]);
            mPeers.push_back(ends[1]);
        }
    }
    ~cSocketPairs()
    {
        for (const std::vector<int>* fds : {&mAccepted, &mPeers})
            for (const int fd : *fds)
                close(fd);
    }
    cSocketPairs(const cSocketPairs&) = delete;
    cSocketPairs& operator=(const cSocketPairs&) = delete;

    const std::vector<int>& Accepted() const { return mAccepted; }

private:
    std::vector<int> mAccepted;
    std::vector<int> mPeers;
};

ino_t InodeOf(int fd)
{
    struct stat st{};
    return fstat(fd, &st) == 0 ? st.st_ino : 0;
}

struct Crowd_t
{
    const char* name;
    size_t connections; // all from this process, in one publisher
};

void PrintTo(const Crowd_t& row, std::ostream* out)
{
    *out << row.name;
}

class MqAdmissionTest : public ::testing::TestWithParam<Crowd_t>
{
};

TEST_P(MqAdmissionTest, ACrowdWaitingForTheOwnerIsLookedAtAgainLaterNotAtOnce)
{
    // Every connection of the crowd would be served but for the window: the
    // source's and the publisher's shares hold them all.
    MqPublisherShares shares;
    shares.processPeers = 4096;
    shares.peers = 4096;
    shares.sourceBurst = 4096;
    cMqPeerLedger ledger(shares);
    cSocketPairs pairs(GetParam().connections);
    ASSERT_EQ(pairs.Accepted().size(), GetParam().connections);
    // The admission only keys its outcomes by the publisher's socket.
    int publisher = 0;
    auto* sock = reinterpret_cast<zsock_t*>(&publisher);

    cMqAdmission admission;
    for (const int fd : pairs.Accepted())
        admission.Started(sock, &ledger, fd, InodeOf(fd));
    const Clock::time_point now = Clock::now();
    std::vector<cMqAdmission::Outcome> outcomes;
    admission.Judge(now, &outcomes);

    // The window's newcomers are served; none is cut.
    EXPECT_EQ(outcomes.size(), shares.unseenPeers);
    for (const cMqAdmission::Outcome& o : outcomes)
        EXPECT_FALSE(o.shut) << "descriptor " << o.fd;
    // The rest wait for the owner: the next look after kOwnerLookMs, and
    // another pass now judges nothing new.
    EXPECT_EQ(admission.Wait(now), cMqAdmission::kOwnerLookMs);
    outcomes.clear();
    admission.Judge(now, &outcomes);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(admission.Wait(now), cMqAdmission::kOwnerLookMs);
}

// Fewer waiting than a pass judges, and more: a pass that stopped at its
// bound used to ask for the next at once, for as long as they waited.
INSTANTIATE_TEST_SUITE_P(Crowds, MqAdmissionTest,
                         ::testing::Values(Crowd_t{"AFew", 40},
                                           Crowd_t{"MoreThanAPassJudges", cMqAdmission::kJudgedPerPass + 100}),
                         [](const ::testing::TestParamInfo<Crowd_t>& row) { return std::string(row.param.name); });

} // namespace
