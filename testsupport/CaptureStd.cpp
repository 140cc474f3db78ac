/*
 * Runs a function while stdout, and in one variant stderr too, goes to a file in memory, then
 * returns the text. A StreamRedirect swaps the descriptor beneath the stream when built, and
 * Finish puts it back before reading. The descriptors belong to the whole process, so what other
 * threads print meanwhile is captured too. If the function throws, the destructors restore the
 * streams.
 */
#include "testsupport/CaptureStd.h"

#include "LogRate.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Sends one standard stream into a memory file while it lives.
class StreamRedirect
{
public:
    StreamRedirect(FILE* stream, int fd) : mStream(stream), mFd(fd)
    {
        // Text buffered earlier must leave for the real stream first, or it would turn up in the
        // capture.
        fflush(mStream);
        mMemory = memfd_create("captured", MFD_CLOEXEC);
        mSaved = fcntl(mFd, F_DUPFD_CLOEXEC, 0);
        if (mMemory < 0 || mSaved < 0 || dup2(mMemory, mFd) < 0) {
            // Read before Close, whose close calls may change errno. Close is called by hand
            // because a throwing constructor gets no destructor call.
            const std::string reason = strerror(errno);
            Close();
            throw std::runtime_error("cannot capture fd " + std::to_string(mFd) + ": " + reason);
        }
    }
    ~StreamRedirect()
    {
        Restore();
        Close();
    }
    StreamRedirect(const StreamRedirect&) = delete;
    StreamRedirect& operator=(const StreamRedirect&) = delete;

    // Puts the stream back and returns what was written meanwhile.
    std::string Finish()
    {
        Restore();
        std::string text;
        char buffer[4096];
        off_t offset = 0;
        for (;;) {
            // pread takes its own offset: dup2 shares the file position, which stands after the
            // last write, so a plain read would find nothing.
            const ssize_t n = pread(mMemory, buffer, sizeof(buffer), offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
            offset += n;
        }
        return text;
    }

private:
    void Restore()
    {
        if (mSaved < 0)
            return;
        // Flushed while the descriptor still leads to the memory file, or the end of the text
        // would go to the real stream.
        fflush(mStream);
        dup2(mSaved, mFd);
        close(mSaved);
        // Makes the destructor's Restore do nothing after Finish.
        mSaved = -1;
    }
    void Close()
    {
        if (mSaved >= 0)
            close(mSaved);
        if (mMemory >= 0)
            close(mMemory);
        mSaved = -1;
        mMemory = -1;
    }

    FILE* mStream;
    int mFd;
    int mMemory = -1;
    int mSaved = -1;
};

} // namespace

CapturedOutput CaptureStdStreams(const std::function<void()>& call)
{
    // Done before the redirects exist, so nothing it might print is captured.
    cLogRates::DeleteInstance();
    StreamRedirect out(stdout, STDOUT_FILENO);
    StreamRedirect err(stderr, STDERR_FILENO);
    call();
    CapturedOutput captured;
    captured.err = err.Finish();
    captured.out = out.Finish();
    return captured;
}

std::string StdoutOf(const std::function<void()>& call)
{
    cLogRates::DeleteInstance();
    StreamRedirect out(stdout, STDOUT_FILENO);
    call();
    return out.Finish();
}

} // namespace testsupport
