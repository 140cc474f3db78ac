/*
 * Simulates file access to a sysfs GPIO tree on a table of lines kept in the device's state. Init
 * fills the table; from then on Open turns a path into a kind and a line number stored in
 * file.user, and Read and Write work from those two words instead of the path. A line's directory
 * and attributes open only while the line is exported, so a write to export has to come first.
 * Read and Write look the line up again on each call, because it may have been unexported through
 * another file since the open. SetInput plays the outside world, whose level shows while a line is
 * an input.
 */
#include "SimGpioSysfs.h"

#include "SimContext.h"
#include "SimJson.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>

namespace {

using State = SimGpioSysfsState_t;

// What an open file stands for. Open stores it in file.user[0], and Read and Write branch on it;
// Write handles KindValue in its default case, so a new kind needs a case of its own there.
enum Kind_e : uint64_t { KindRoot = 1, KindExport, KindUnexport, KindLineDir, KindDirection, KindValue };

// Appends count lines numbered from base, after those already in the table. The room is checked
// before the first line is added, so a refused controller leaves the table as it was: with 120
// lines present, 16 more would make 136, over the 128 allowed.
bool AddController(State& s, int64_t base, int64_t count, std::string* error)
{
    if (base < 0 || count <= 0 || s.count + uint64_t(count) > State::kMaxLines) {
        *error = "bad controller or too many lines";
        return false;
    }
    for (int64_t i = 0; i < count; ++i)
        s.lines[s.count++].number = int32_t(base + i);
    return true;
}

SimGpioLine_t* Find(State& s, int64_t number)
{
    for (uint32_t i = 0; i < s.count && i < State::kMaxLines; ++i)
        if (s.lines[i].number == number)
            return &s.lines[i];
    return nullptr;
}

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    if (config != nullptr && !config->IsObject()) {
        *error = "config is not an object";
        return false;
    }
    if (config != nullptr && config->HasMember("controllers")) {
        const rapidjson::Value& list = (*config)["controllers"];
        if (!list.IsArray()) {
            *error = "controllers is not an array";
            return false;
        }
        for (const rapidjson::Value& c : list.GetArray()) {
            int64_t base = 0, count = 0;
            if (!SimJsonMemberInt(c, "base", &base) || !SimJsonMemberInt(c, "count", &count)) {
                *error = "a controller needs base and count";
                return false;
            }
            if (!AddController(s, base, count, error))
                return false;
        }
    } else {
        // Three times 16 is 48 lines, which an empty table of 128 holds, so the result needs no
        // check.
        for (int64_t base : {874, 890, 906})
            AddController(s, base, 16, error);
    }
    if (config == nullptr || !config->HasMember("inputs"))
        return true;
    const rapidjson::Value& inputs = (*config)["inputs"];
    if (!inputs.IsObject()) {
        *error = "inputs is not an object";
        return false;
    }
    // Runs after the controllers are in the table, since an input may only name a line that Find
    // knows. {"915": 1} works by default because 915 lies within 906 to 921.
    for (auto it = inputs.MemberBegin(); it != inputs.MemberEnd(); ++it) {
        int64_t number = 0, level = 0;
        SimGpioLine_t* line = nullptr;
        if (!SimParseInt(it->name.GetString(), &number) || (line = Find(s, number)) == nullptr ||
            !SimJsonInt(it->value, &level) || level < 0 || level > 1) {
            *error = std::string("bad input line ") + it->name.GetString();
            return false;
        }
        line->outside = uint8_t(level);
    }
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimGpioSysfs>(); }

// "gpio915" -> 915; -1 when text is not that shape.
int64_t LineOf(const std::string& name)
{
    if (name.size() < 5 || name.compare(0, 4, "gpio") != 0)
        return -1;
    int64_t n = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        // The bound is tested before each further digit, so n stays at or below 1000009 and a long
        // run of digits cannot overflow it.
        if (name[i] < '0' || name[i] > '9' || n > 100000)
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// The text of a sysfs write: up to the first zero byte, one newline dropped.
std::string TextOf(const void* buf, size_t count)
{
    const char* p = static_cast<const char*>(buf);
    // strnlen stops at count, so a buffer without a zero byte is not read past its end. Both
    // "915\n" and "915\n" followed by a zero byte give "915".
    std::string text(p, strnlen(p, count));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The level seen on the line: the driven value for an output, the outside level for an input. The
// two are stored apart, so changing direction does not lose what the outside drives.
int Level(const SimGpioLine_t& l) { return l.output != 0 ? l.value : l.outside; }

// Serves text from the file position and moves the position on. With "in\n" and count 2, the first
// read gives "in", the second the newline, and the third 0 for end of file. To read a fresh value,
// the caller must first move the position back to 0.
ssize_t ReadText(SimFile_t& file, const std::string& text, void* buf, size_t count)
{
    if (file.pos >= int64_t(text.size()))
        return 0;
    const size_t n = std::min(count, text.size() - size_t(file.pos));
    std::memcpy(buf, text.data() + file.pos, n);
    file.pos += int64_t(n);
    return ssize_t(n);
}

} // namespace

const SimModelInfo_t& cSimGpioSysfs::Info()
{
    static const SimModelInfo_t info{"gpio-sysfs", sizeof(State), &Init, &Create};
    return info;
}

// The name compared here must stay the same as the one in Info, or models that depend on a GPIO
// line no longer find this slot.
int cSimGpioSysfs::FindSlot(cBoardImage& image)
{
    const int count = image.SlotCount();
    for (int s = 0; s < count; ++s)
        if (std::strncmp(image.Slot(s).model, "gpio-sysfs", kSimModelLen) == 0)
            return s;
    return -1;
}

// Looks in the state that ctx gives, so ctx must belong to a slot of this model, such as the one
// FindSlot returns. It works whether or not the line is exported.
int cSimGpioSysfs::LineLevel(cSimContext& ctx, int number)
{
    const SimGpioLine_t* l = Find(*ctx.State<State>(), number);
    return l == nullptr ? -1 : Level(*l);
}

int cSimGpioSysfs::Open(cSimContext& ctx, SimFile_t& file)
{
    State& s = *ctx.State<State>();
    const std::string& rest = file.rest;
    // O_RDWR counts as writing too, so a directory opens with O_RDONLY alone and gives EISDIR
    // otherwise.
    const bool writing = (file.flags & O_ACCMODE) != O_RDONLY;
    if (rest.empty()) {
        file.user[0] = KindRoot;
        return writing ? -EISDIR : 0;
    }
    if (rest == "export" || rest == "unexport") {
        file.user[0] = rest == "export" ? KindExport : KindUnexport;
        return 0;
    }
    const size_t slash = rest.find('/');
    // Without a slash, substr takes the whole name, so "gpio915" and "gpio915/value" both yield
    // 915 here; the test for npos below tells the directory from its attributes.
    const int64_t number = LineOf(rest.substr(0, slash));
    SimGpioLine_t* line = number < 0 ? nullptr : Find(s, number);
    if (line == nullptr || line->exported == 0)
        return -ENOENT;
    file.user[1] = uint64_t(number);
    if (slash == std::string::npos) {
        file.user[0] = KindLineDir;
        return writing ? -EISDIR : 0;
    }
    const std::string attr = rest.substr(slash + 1);
    if (attr == "direction")
        file.user[0] = KindDirection;
    else if (attr == "value")
        file.user[0] = KindValue;
    else
        return -ENOENT;
    return 0;
}

ssize_t cSimGpioSysfs::Read(cSimContext& ctx, SimFile_t& file, void* buf, size_t count)
{
    State& s = *ctx.State<State>();
    const uint64_t kind = file.user[0];
    if (kind == KindRoot || kind == KindLineDir)
        return -EISDIR;
    if (kind == KindExport || kind == KindUnexport)
        return -EIO; // write-only attributes
    SimGpioLine_t* line = Find(s, int64_t(file.user[1]));
    if (line == nullptr || line->exported == 0)
        return -ENODEV; // the attribute went with the unexport
    int err = ctx.TakeFault(line->number, SimFault_Read);
    std::string text = kind == KindDirection ? (line->output != 0 ? "out\n" : "in\n") : (Level(*line) ? "1\n" : "0\n");
    // A fault skips ReadText, so the file position stays where it was and a retry gets the same
    // text.
    ssize_t n = err != 0 ? -err : ReadText(file, text, buf, count);
    ctx.Log(SimOp_Read, uint32_t(line->number), n > 0 ? buf : nullptr, n > 0 ? uint32_t(n) : 0, err);
    return n;
}

ssize_t cSimGpioSysfs::Write(cSimContext& ctx, SimFile_t& file, const void* buf, size_t count)
{
    State& s = *ctx.State<State>();
    const uint64_t kind = file.user[0];
    if (kind == KindRoot || kind == KindLineDir)
        return -EISDIR;
    const std::string text = TextOf(buf, count);
    int64_t number = -1;
    SimGpioLine_t* line = nullptr;
    int err = 0;
    // Export and unexport take the line from the written text, the attributes from the number Open
    // stored. That is why an unknown number is EINVAL here but a vanished line is ENODEV below.
    if (kind == KindExport || kind == KindUnexport) {
        if (!SimParseInt(text, &number) || (line = Find(s, number)) == nullptr)
            err = EINVAL;
    } else {
        number = int64_t(file.user[1]);
        line = Find(s, number);
        if (line == nullptr || line->exported == 0)
            err = ENODEV;
    }
    // An injected fault is asked for only once the line is known, and before anything changes, so
    // a failed write leaves the line as it was.
    if (err == 0)
        err = ctx.TakeFault(number, SimFault_Write);
    if (err == 0) {
        switch (kind) {
        case KindExport:
            err = line->exported != 0 ? EBUSY : 0;
            if (err == 0) {
                line->exported = 1;
                ++s.exports;
            }
            break;
        // Clears only the exported mark; direction and driven value stay, so a later export finds
        // the line still driving as before.
        case KindUnexport:
            err = line->exported == 0 ? EINVAL : 0;
            line->exported = 0;
            break;
        case KindDirection:
            if (text == "in") {
                line->output = 0;
            } else if (text == "out" || text == "low" || text == "high") {
                // Direction and level are set together, so "high" makes the line an output that is
                // high from the start. Plain "out" drives low even if the line was a high output
                // before.
                line->output = 1;
                line->value = text == "high" ? 1 : 0;
            } else {
                err = EINVAL;
            }
            break;
        default: { // value
            int64_t v = 0;
            if (line->output == 0)
                err = EPERM;
            else if (!SimParseInt(text, &v))
                err = EINVAL;
            else
                line->value = v != 0 ? 1 : 0;
            break;
        }
        }
    }
    ctx.Log(SimOp_Write, uint32_t(number < 0 ? 0 : number), buf, uint32_t(count), err);
    // Success reports the full count, including a newline or zero byte that TextOf dropped, so the
    // caller does not see a short write and send the rest again.
    return err != 0 ? -err : ssize_t(count);
}

// Returns a positive EINVAL with a message, unlike the file operations, which return negative
// codes. The level is stored even while the line is an output, and shows once it becomes an input.
int cSimGpioSysfs::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    int64_t number = 0, level = 0;
    SimGpioLine_t* line = nullptr;
    if (args.size() == 3 && args[0] == "line" && SimParseInt(args[1], &number) &&
        (line = Find(*ctx.State<State>(), number)) != nullptr && SimParseInt(args[2], &level) && level >= 0 &&
        level <= 1) {
        line->outside = uint8_t(level);
        return 0;
    }
    *message = "inputs: line N LEVEL (a line of the board's controllers)";
    return EINVAL;
}

std::string cSimGpioSysfs::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    std::string text = "sysfs GPIO: " + std::to_string(s.count) + " lines, " + std::to_string(s.exports) +
                       " exports\n";
    char buf[96];
    for (uint32_t i = 0; i < s.count && i < State::kMaxLines; ++i) {
        const SimGpioLine_t& l = s.lines[i];
        // Unexported inputs with a low outside level are left out, so the listing shows just the
        // lines somebody has touched.
        if (l.exported == 0 && l.outside == 0 && l.output == 0)
            continue;
        std::snprintf(buf, sizeof buf, "  gpio%d %s %s level %d%s\n", l.number, l.exported ? "exported" : "-",
                      l.output ? "out" : "in", Level(l), l.output ? "" : " (outside)");
        text += buf;
    }
    return text + "inputs: line N LEVEL\n";
}
