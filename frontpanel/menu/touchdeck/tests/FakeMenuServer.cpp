/*
 * Stands in for the application server in menu tests: it takes requests, updates a stored access
 * record and publishes the complete record as the answer. Start launches a thread that runs Serve,
 * which passes each recorded request to Handle. Tests may call the public methods meanwhile, so
 * the record and the list of answers are guarded by one mutex. Requests that are malformed or of
 * another topic change nothing and get no answer.
 */
#include "FakeMenuServer.h"

#include "MqNames.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace touchdecktest {

namespace {

bool IsFourDigits(const std::string& text)
{
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) {
               // The cast matters because isdigit is undefined for negative char values other than
               // EOF.
               return std::isdigit(static_cast<unsigned char>(c)) != 0;
           });
}

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// The copy into mDefaults has to happen before initial is moved from, so mDefaults must be
// declared ahead of mAccess in the class.
cFakeMenuServer::cFakeMenuServer(MenuAccess_s initial)
    : mDefaults(initial)
    , mAccess(std::move(initial))
{
}

cFakeMenuServer::~cFakeMenuServer()
{
    // The thread uses mRequests until it ends, so it is joined before the recorder stops.
    mbStop = true;
    if (mThread.joinable())
        mThread.join();
    mRequests.Stop();
}

bool cFakeMenuServer::Start()
{
    if (!mPublisher.BindIpc(mqnames::kAppServer) || !mRequests.StartIpc({mqnames::kFpRequest}))
        return false;
    mThread = std::thread([this] { Serve(); });
    return true;
}

void cFakeMenuServer::PublishMenuInfo()
{
    // The body is built under the lock but sent after its release. Unlike a reply, it is not added
    // to the answers.
    std::string body;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        body = Body();
    }
    (void)mPublisher.Publish(mqnames::kTopicAppMenuInfo, body);
}

MenuAccess_s cFakeMenuServer::Access() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAccess;
}

std::vector<std::string> cFakeMenuServer::Answers() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAnswers;
}

void cFakeMenuServer::Serve()
{
    size_t next = 0;
    const auto any = [](const fptest::FpRecordedMessage&) { return true; };
    while (!mbStop) {
        // The 100 ms limit makes the loop look at mbStop again even when no request arrives.
        if (!mRequests.WaitFor(any, testsupport::Millis(100), next))
            continue;
        const std::vector<fptest::FpRecordedMessage> all = mRequests.Messages();
        for (; next < all.size(); ++next)
            Handle(all[next]);
    }
}

void cFakeMenuServer::Handle(const fptest::FpRecordedMessage& request)
{
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (request.topic == mqnames::kTopicFpDefaultMenuInfo) {
            // Restores the whole record, including the alwaysAsk and main values that the other
            // request cannot change.
            mAccess = mDefaults;
        } else if (request.topic == mqnames::kTopicTouchdeckInfo) {
            rapidjson::Document doc;
            doc.Parse<rapidjson::kParseIterativeFlag>(request.body.c_str(), request.body.size());
            if (doc.HasParseError() || !doc.IsObject())
                return;
            // All three members are checked before the first is stored, so a bad request is never
            // half applied. A passcode of "0042" passes; "42a1" is refused.
            const auto locked = doc.FindMember("FpLocked");
            const auto disabled = doc.FindMember("FpDisabled");
            const auto passcode = doc.FindMember("Passcode");
            if (locked == doc.MemberEnd() || !locked->value.IsBool() || disabled == doc.MemberEnd() ||
                !disabled->value.IsBool() || passcode == doc.MemberEnd() || !passcode->value.IsString() ||
                !IsFourDigits(passcode->value.GetString()))
                return;
            mAccess.locked = locked->value.GetBool();
            mAccess.disabled = disabled->value.GetBool();
            mAccess.passcode = passcode->value.GetString();
        } else {
            return;
        }
        answer = Body();
        // Recorded before publishing, so a test that has received the reply also finds it in
        // Answers.
        mAnswers.push_back(answer);
    }
    (void)mPublisher.Publish(mqnames::kTopicAppMenuInfo, answer);
}

// The caller must hold mMutex; locking it again here would deadlock.
std::string cFakeMenuServer::Body() const
{
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    writer.Key("FpLocked");
    writer.Bool(mAccess.locked);
    writer.Key("FpDisabled");
    writer.Bool(mAccess.disabled);
    writer.Key("AlwaysAsk");
    writer.Bool(mAccess.alwaysAsk);
    writer.Key("Passcode");
    writer.String(mAccess.passcode.c_str());
    writer.Key("Main");
    // RawValue writes the text as it stands, so main must already be a valid JSON object.
    writer.RawValue(mAccess.main.c_str(), mAccess.main.size(), rapidjson::kObjectType);
    writer.Key("PubTS");
    writer.Int64(NowMs());
    writer.EndObject();
    return out.GetString();
}

} // namespace touchdecktest
