/*
 * Supplies the two starting passcodes, from a settings file if it is acceptable and from built-in
 * values otherwise. Load begins with the built-in values and replaces them one by one as the file
 * proves usable, so callers get a complete pair whatever goes wrong. A file that does not exist is
 * created with the same defaults, for later editing. Warnings name the path and the reason but not
 * the passcode read.
 */
#include "PasscodeDefaults.h"

#include "FpJsonWriter.h"
#include "JsonHelpers.h"
#include "RunRoot.h"
#include "SettingFile.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Accepts 1 to maxDigits ASCII digits. The passcode stays text, so leading zeros count: "0042" and
// "42" differ.
bool IsDigits(const std::string& text, size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "a/b/c.json" gives "a/b", and a bare "c.json" gives ".", the current folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the defaults to a temporary file beside `path` and renames it into
// place; never follows a link and never replaces a file that appeared
// meanwhile.
bool CreateWithDefaults(const std::string& path)
{
    if (MakeFolderPath(FolderOf(path), 0755) != 0)
        return false;
    cFpJsonWriter doc;
    doc.Text("GatePasscode", cPasscodeDefaults::kGateDefault)
        .Text("MenuInfoPasscode", cPasscodeDefaults::kMenuInfoDefault);
    const std::string temporary = path + ".new";
    unlink(temporary.c_str()); // a leftover of an interrupted start (a link is removed, not followed)
    // Mode 0600 matters beyond creation: Load refuses a file that gives group or others any
    // permission.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Data is flushed to disk before the file gets its final name, so that name does not appear on
    // half-written contents.
    const bool written = WriteAll(fd, doc.Finish() + "\n") && fsync(fd) == 0;
    close(fd);
    // link fails if the target name exists, whereas rename would silently replace it. This is what
    // preserves a file created in the meantime.
    if (!written || link(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // Removes only the temporary name; the contents stay reachable through the final path.
    unlink(temporary.c_str());
    return true;
}

} // namespace

PasscodeDefaults_t cPasscodeDefaults::BuiltIn()
{
    return {kGateDefault, kMenuInfoDefault};
}

PasscodeDefaults_t cPasscodeDefaults::Load()
{
    return Load(UnitPath(kFile));
}

PasscodeDefaults_t cPasscodeDefaults::Load(const std::string& path)
{
    PasscodeDefaults_t values = BuiltIn();
    std::string text;
    struct stat st {};
    const int error = ReadSettingFile(path, kMaxFileBytes, &text, &st);
    // Only a missing file leads to creation. The returned values equal those just written, so it
    // need not be read back.
    if (error == ENOENT) {
        if (!CreateWithDefaults(path))
            SITE_WARN("Passcode settings %s could not be created; the built-in defaults apply.", path.c_str());
        return values;
    }
    // The owner and mode are examined only when reading succeeded. Mode 0640 masked with 077
    // leaves 040 and is refused; 0600 leaves 0 and passes.
    if (error == EINVAL || error == EFBIG ||
        (error == 0 && (st.st_uid != geteuid() || (st.st_mode & 077) != 0))) {
        SITE_WARN("Passcode settings %s must be a small regular file of this user that nobody else "
                  "can read or write; the built-in defaults apply.",
                  path.c_str());
        return values;
    }
    if (error != 0) {
        SITE_WARN("Passcode settings %s cannot be read (%s); the built-in defaults apply.", path.c_str(),
                  SettingFileError(error));
        return values;
    }
    rapidjson::Document doc;
    bool parsed = false;
    // An exception from the parser counts as an unreadable document, so it cannot escape to the
    // program's startup.
    try {
        parsed = jsonhelpers::ParseObject(doc, text.c_str());
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed) {
        SITE_WARN("Passcode settings %s are not a JSON object; the built-in defaults apply.", path.c_str());
        return values;
    }
    // Each key is judged separately: with "12a4" as GatePasscode the gate keeps its default, while
    // a valid MenuInfoPasscode is still taken.
    std::string gate;
    if (jsonhelpers::ReadString(doc, "GatePasscode", gate) && IsDigits(gate, kMaxGateDigits))
        values.gate = gate;
    else
        SITE_WARN("GatePasscode of %s is not 1 to %zu digits; its default applies.", path.c_str(),
                  kMaxGateDigits);
    std::string menuInfo;
    if (jsonhelpers::ReadString(doc, "MenuInfoPasscode", menuInfo) && IsDigits(menuInfo, kMaxMenuInfoDigits))
        values.menuInfo = menuInfo;
    else
        SITE_WARN("MenuInfoPasscode of %s is not 1 to %zu digits; its default applies.", path.c_str(),
                  kMaxMenuInfoDigits);
    return values;
}
