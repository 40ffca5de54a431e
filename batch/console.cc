// The interpreter's standard streams: buffered output that keeps stdout and stderr in order.
#include "batch/console.h"

#include "cmdlang/error_marks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace batch {

namespace {

constexpr size_t kBufferSize = 1 << 16;

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a closed stream loses the text, as a console would
        text.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

namespace {

// A pipe or socket has a reader waiting for the lines (the run's console window).
bool SomeoneReadsLines(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

std::atomic<bool> stopSignalsTaken{false};

// The signal the flusher is woken by at the end, which ends nothing: SIGURG is ignored unless
// taken.
constexpr int kWakeSignal = SIGURG;

// The signals that end the interpreter, and the flusher's own wake-up.
sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, kWakeSignal})
        sigaddset(&set, signal);
    return set;
}

// Writes what it can within a second: a reader that no longer reads does not hold the end.
void WriteWithin(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!text.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{1, POLLOUT, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return;
        // A pipe that polls writable takes this much at once without waiting.
        const ssize_t n = write(1, text.data(), std::min<size_t>(text.size(), PIPE_BUF));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

void Console::TakeStopSignals() {
    if (!SomeoneReadsLines(1))
        return;
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    stopSignalsTaken = true;
}

// Writes what is pending every kFlushEveryMs. Where the stop signals are taken, it waits for
// them in the meantime: on one it writes what is pending and ends the process by it, so that
// whoever ended the interpreter sees every line it printed and how it ended.
void Console::KeepFlushing() {
    const bool signals = stopSignalsTaken;
    const sigset_t set = StopSignals();
    const timespec every{0, kFlushEveryMs * 1000000L};
    for (;;) {
        if (signals)
            if (const int taken = sigtimedwait(&set, nullptr, &every);
                taken > 0 && taken != kWakeSignal)
                EndBy(taken);
        std::unique_lock<std::mutex> held(m_lock);
        if (!signals)
            m_wake.wait_for(held, std::chrono::milliseconds(kFlushEveryMs),
                            [this] { return m_stop; });
        if (m_stop)
            return;
        FlushHeld();
    }
}

// Writes what is pending (within a second: the main thread may hold the lock, a reader may no
// longer read) and ends the process by the signal.
void Console::EndBy(int signal) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::unique_lock<std::mutex> held(m_lock, std::defer_lock);
    while (!held.try_lock() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (held.owns_lock())
        WriteWithin(m_buffer);
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    std::_Exit(128 + signal); // not reached
}

Console::Console()
    : m_outIsTerminal(isatty(1) == 1), m_outReadByLine(SomeoneReadsLines(1)),
      m_markErrors(std::getenv(cmd::kErrorMarksVariable) != nullptr) {
    m_buffer.reserve(kBufferSize);
    if (m_outReadByLine)
        m_flusher = std::thread([this] { KeepFlushing(); });
}

Console::~Console() {
    {
        const std::lock_guard<std::mutex> held(m_lock);
        m_stop = true;
        FlushHeld();
    }
    m_wake.notify_one();
    // A flusher that waits for the stop signals is woken too: the program's end does not
    // wait out its kFlushEveryMs.
    if (m_flusher.joinable() && stopSignalsTaken)
        pthread_kill(m_flusher.native_handle(), kWakeSignal);
    if (m_flusher.joinable())
        m_flusher.join();
}

void Console::Out(std::string_view text) {
    const std::lock_guard<std::mutex> held(m_lock);
    if (m_buffer.size() + text.size() > kBufferSize)
        FlushHeld();
    if (text.size() >= kBufferSize)
        WriteAll(1, text);
    else
        m_buffer.append(text);
    if (m_outIsTerminal)
        FlushHeld();
}

void Console::Err(std::string_view text) {
    const std::lock_guard<std::mutex> held(m_lock);
    FlushHeld();
    if (!m_markErrors)
        return WriteAll(2, text);
    std::string marked;
    marked.reserve(cmd::kErrorStart.size() + text.size() + cmd::kErrorEnd.size());
    marked.append(cmd::kErrorStart).append(text).append(cmd::kErrorEnd);
    WriteAll(2, marked); // one write, so no other text comes between the marks
}

void Console::FlushHeld() {
    WriteAll(1, m_buffer);
    m_buffer.clear();
}

void Console::Flush() {
    const std::lock_guard<std::mutex> held(m_lock);
    FlushHeld();
}

bool Console::ReadLine(std::string &line) {
    Flush();
    line.clear();
    char c = 0;
    for (;;) {
        const ssize_t n = read(0, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return !line.empty();
        if (c == '\n')
            break;
        if (c != '\r')
            line += c;
    }
    return true;
}

} // namespace batch
