// The interpreter's standard streams: buffered output that keeps stdout and stderr in order.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace batch {

/// Writes to file descriptors 1 and 2 and reads answers from 0.
///
/// Output to a terminal goes out at each line's end. Output to a pipe or socket (the run's
/// console window) goes out every kFlushEveryMs from a thread of its own: a run of many short
/// lines makes a hundred writes a second, not one a line, and a line printed before a long
/// command still shows at once. A file or /dev/null takes the output in blocks.
class Console {
public:
    static constexpr int kFlushEveryMs = 10;

    /// For a program whose output a window reads: blocks the signals that end it (SIGTERM,
    /// SIGHUP, SIGINT) in the calling thread and every thread it starts, so that a Console
    /// made afterwards takes them, writes what is pending and then ends the process by the
    /// same signal. Call it before any other thread starts; where the output is no pipe or
    /// socket, it does nothing.
    static void TakeStopSignals();

    Console();
    ~Console();
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    void Out(std::string_view text);
    /// Writes an error text; pending output goes first, so the two streams stay in order.
    void Err(std::string_view text);
    void Flush();
    bool OutIsTerminal() const { return m_outIsTerminal; }
    /// Reads one line of standard input without its line end; false at its end.
    bool ReadLine(std::string &line);

private:
    void FlushHeld(); // with m_lock held
    void KeepFlushing();
    [[noreturn]] void EndBy(int signal);

    std::string m_buffer;
    bool m_outIsTerminal;
    bool m_outReadByLine; // a pipe or socket: the flusher writes what is pending
    bool m_markErrors;    // error texts go between the marks of cmdlang/error_marks.h
    std::mutex m_lock;    // m_buffer and the writes
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_flusher;
};

} // namespace batch
