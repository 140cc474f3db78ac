#pragma once
// Stands in for the application server's side of the front panel's
// operator access, for the menu program's process tests. It keeps the menu
// information (the access flags, the passcode and the tree of pages with
// their locks), publishes it as "AppMenuInfo" on appServer.ipc, and reads
// the menu program's requests on fpRequest.ipc with a thread of its own,
// answering them as the unit's server does:
//  - "TouchdeckInfo" whose body is an object with the booleans "FpLocked"
//    and "FpDisabled" and a "Passcode" of four digits: those three replace
//    its own; the page tree stays the server's (the request carries back
//    the tree it was sent). Any other body ("null", a passcode of another
//    form, a missing member) changes nothing and is not answered.
//  - "FpDefaultMenuInfo" {"MenuInfo":{"Default":true}}: the menu
//    information it started with is in force again.
// After a change it publishes the menu information now in force. Every
// publication holds "FpLocked", "FpDisabled", "AlwaysAsk", "Passcode",
// "Main" (the tree) and "PubTS" (milliseconds since the epoch), in that
// order. Every request heard stays recorded (Requests()) for the test's own
// checks.
//
// Create it inside the test's run root; Start() before the program under
// test. Answers() and PublishMenuInfo() may be called from the test thread
// while the server thread runs.

#include "FpFakePublisher.h"
#include "FpPeerRecorder.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace touchdecktest {

struct MenuAccess_s
{
    bool locked = false;   // "FpLocked"
    bool disabled = false; // "FpDisabled"
    bool alwaysAsk = true; // "AlwaysAsk", carried along
    std::string passcode;  // "Passcode"
    std::string main;      // "Main": the menu tree as JSON text, {"Pages":[...]}
};

class cFakeMenuServer
{
public:
    explicit cFakeMenuServer(MenuAccess_s initial);
    ~cFakeMenuServer();
    cFakeMenuServer(const cFakeMenuServer&) = delete;
    cFakeMenuServer& operator=(const cFakeMenuServer&) = delete;

    // Binds the publisher, connects to the request socket and starts
    // serving; false when a socket could not be set up.
    [[nodiscard]] bool Start();

    // Publishes the menu information in force (again: against slow
    // joiners the test resends until the program has it).
    void PublishMenuInfo();

    MenuAccess_s Access() const;
    // The "AppMenuInfo" bodies published in answer to requests, in order.
    std::vector<std::string> Answers() const;
    const fptest::cFpPeerRecorder& Requests() const { return mRequests; }

private:
    void Serve();
    void Handle(const fptest::FpRecordedMessage& request);
    // The body of "AppMenuInfo" for the state in force (caller holds mMutex).
    std::string Body() const;

    const MenuAccess_s mDefaults;
    mutable std::mutex mMutex;
    MenuAccess_s mAccess;
    std::vector<std::string> mAnswers;
    fptest::cFpFakePublisher mPublisher;
    fptest::cFpPeerRecorder mRequests;
    std::atomic<bool> mbStop{false};
    std::thread mThread;
};

} // namespace touchdecktest
