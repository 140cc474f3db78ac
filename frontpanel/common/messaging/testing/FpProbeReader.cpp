/*
 * Turns a program's probe lines into FpProbeLine values, from a whole output at once or step by
 * step as the output grows. cFpProbeReader fetches the output on each Lines call, parses the lines
 * finished since the last call and appends them to mLines; WaitFor repeats that until its matcher
 * accepts one or time runs out. The Match builders at the end supply common conditions.
 */
#include "FpProbeReader.h"

#include <fstream>
#include <sstream>

namespace fptest {

namespace {

constexpr const char kPrefix[] = "FpProbe ";

// The value of "key=" among the words (up to the next blank).
std::string Field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return {};
    // The 2 covers the leading blank and the '='. In "FpProbe 4 page page=2 front=1" the key page
    // is found at 14, so the value starts at 20 and ends before the blank at 21. Without a later
    // blank the length is huge and substr stops at the line's end.
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

std::string FileOrNone(const std::string& value)
{
    return value == "-" ? std::string() : value;
}

std::optional<FpProbeLine> ParseLine(const std::string& line)
{
    if (line.rfind(kPrefix, 0) != 0)
        return std::nullopt;
    // sizeof counts the terminating zero; less 1 it is the 8 characters of the prefix.
    std::istringstream words(line.substr(sizeof kPrefix - 1));
    FpProbeLine p;
    if (!(words >> p.seq >> p.event))
        return std::nullopt;
    const std::string page = Field(line, "page");
    p.page = page.empty() ? -1 : std::stoi(page);
    p.front = Field(line, "front") == "1";
    p.grab = FileOrNone(Field(line, "grab"));
    p.texts = FileOrNone(Field(line, "texts"));
    // A note may hold blanks, so it is taken up to the end of the line and not through Field,
    // which stops at the first blank.
    const size_t note = line.find(" note=");
    if (note != std::string::npos)
        p.note = line.substr(note + 6);
    return p;
}

} // namespace

std::vector<FpProbeLine> ParseFpProbeLines(const std::string& output)
{
    std::vector<FpProbeLine> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (auto p = ParseLine(line))
            lines.push_back(*p);
    }
    return lines;
}

std::vector<std::string> FpProbeTexts(const FpProbeLine& line)
{
    std::vector<std::string> texts;
    if (line.texts.empty())
        return texts;
    std::ifstream in(line.texts);
    for (std::string text; std::getline(in, text);) {
        if (!text.empty())
            texts.push_back(text);
    }
    return texts;
}

const std::vector<FpProbeLine>& cFpProbeReader::Lines() const
{
    const std::string out = mpProgram->Stdout();
    // Only whole lines: the last may still be on its way.
    for (size_t end = out.find('\n', mParsed); end != std::string::npos; end = out.find('\n', mParsed)) {
        if (auto p = ParseLine(out.substr(mParsed, end - mParsed))) {
            p->seen = std::chrono::steady_clock::now();
            mLines.push_back(*p);
        }
        // Moves past lines that are not probe lines too; otherwise the loop would find the same
        // newline forever.
        mParsed = end + 1;
    }
    return mLines;
}

std::optional<FpProbeLine> cFpProbeReader::WaitFor(const Match& match, testsupport::Millis timeout, size_t from) const
{
    std::optional<FpProbeLine> found;
    testsupport::WaitUntil(
        [&] {
            const std::vector<FpProbeLine>& lines = Lines();
            for (size_t i = from; i < lines.size(); ++i) {
                if (match(lines[i])) {
                    found = lines[i];
                    return true;
                }
            }
            return false;
        },
        timeout, testsupport::Millis(10));
    return found;
}

cFpProbeReader::Match PageShown(int page)
{
    return [page](const FpProbeLine& p) { return p.event == "page" && p.page == page; };
}

cFpProbeReader::Match Event(const std::string& event)
{
    return [event](const FpProbeLine& p) { return p.event == event; };
}

cFpProbeReader::Match Note(const std::string& text)
{
    return [text](const FpProbeLine& p) { return p.event == "note" && p.note == text; };
}

cFpProbeReader::Match NoteStartingWith(const std::string& prefix)
{
    return [prefix](const FpProbeLine& p) { return p.event == "note" && p.note.rfind(prefix, 0) == 0; };
}

} // namespace fptest
