#include "testsupport/StartUpCheck.h"

#include "Singleton.h"

#include <algorithm>
#include <cstddef>

namespace testsupport {

namespace {

// The objects made by make(), by name, oldest first.
template <class Make>
std::vector<std::string> MadeBy(Make make)
{
    const size_t before = SingletonRegistry::LiveObjects().size();
    make();
    std::vector<std::string> after = SingletonRegistry::LiveObjects();
    // Nothing is deleted while a step runs: the new ones are the last.
    return std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(std::min(before, after.size())),
                                    after.end());
}

std::string Joined(const std::vector<std::string>& names)
{
    if (names.empty())
        return "nothing";
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// A finding when the step made anything but its own object.
void CheckMade(const StartUpStep& step, const std::vector<std::string>& made, std::vector<std::string>* findings)
{
    const std::string own = SingletonRegistry::NameOf(*step.type);
    if (made.size() != 1 || made[0] != own)
        findings->push_back(own + ": made " + Joined(made));
}

} // namespace

std::vector<std::string> MakeInOrderFromNothing(const std::vector<StartUpStep>& ground,
                                                const std::vector<StartUpStep>& steps)
{
    SingletonRegistry::ResetAll();
    (void)MakeInOrder(ground);
    std::vector<std::string> findings;
    for (const StartUpStep& step : steps)
        CheckMade(step, MadeBy([&] { (void)step.make(); }), &findings);
    for (const std::string& lookup : SingletonRegistry::EarlyLookups())
        findings.push_back(lookup);
    SingletonRegistry::ResetAll();
    return findings;
}

} // namespace testsupport
