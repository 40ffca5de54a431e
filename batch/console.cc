// The interpreter's standard streams: buffered output that keeps stdout and stderr in order.
#include "batch/console.h"

#include "platform/error_marks.h"

#include <cerrno>
#include <cstdlib>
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

// A pipe or socket has a reader waiting for each line (the run's console window): it shows
// it at once, and a line written is never lost with the interpreter, however it ends. A file
// or /dev/null takes the output in blocks.
bool SomeoneReadsLines(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

} // namespace

Console::Console()
    : m_outIsTerminal(isatty(1) == 1), m_outReadByLine(SomeoneReadsLines(1)),
      m_markErrors(std::getenv(platform::kErrorMarksVariable) != nullptr) {
    m_buffer.reserve(kBufferSize);
}

Console::~Console() {
    Flush();
}

void Console::Out(std::string_view text) {
    if (m_buffer.size() + text.size() > kBufferSize)
        Flush();
    if (text.size() >= kBufferSize)
        WriteAll(1, text);
    else
        m_buffer.append(text);
    if (m_outIsTerminal || (m_outReadByLine && !text.empty() && text.back() == '\n'))
        Flush();
}

void Console::Err(std::string_view text) {
    Flush();
    if (!m_markErrors)
        return WriteAll(2, text);
    std::string marked;
    marked.reserve(platform::kErrorStart.size() + text.size() + platform::kErrorEnd.size());
    marked.append(platform::kErrorStart).append(text).append(platform::kErrorEnd);
    WriteAll(2, marked); // one write, so no other text comes between the marks
}

void Console::Flush() {
    WriteAll(1, m_buffer);
    m_buffer.clear();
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
