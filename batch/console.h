// The interpreter's standard streams: buffered output that keeps stdout and stderr in order.
#pragma once

#include <string>
#include <string_view>

namespace batch {

/// Writes to file descriptors 1 and 2 and reads answers from 0.
class Console {
public:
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
    std::string m_buffer;
    bool m_outIsTerminal;
    bool m_outReadByLine; // a pipe or socket: each line goes out when it ends
    bool m_markErrors;    // error texts go between the marks of platform/error_marks.h
};

} // namespace batch
