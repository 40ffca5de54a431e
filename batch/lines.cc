// The physical lines of a batch file, held or streamed, split by one rule.
#include "batch/lines.h"

#include <cerrno>
#include <unistd.h>

#include "batch/rope.h"

namespace batch {

namespace {

const CharSet kLineEnds("\n\x1a");
// The longest string a streamed line is read into that the next line reads into again.
constexpr size_t kReused = 64 * 1024;

} // namespace

size_t LineEnd(std::string_view text, size_t from) {
    return FindFirstOf(text, kLineEnds, from);
}

std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = LineEnd(bytes, start);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines of a big batch file, read from the file a block at a time.
class StreamedLines {
public:
    explicit StreamedLines(int fd) : m_fd(fd) {}
    ~StreamedLines() { close(m_fd); }
    StreamedLines(const StreamedLines &) = delete;
    StreamedLines &operator=(const StreamedLines &) = delete;

    /// The next line, without its ending; false at the end, where a last line without an
    /// ending counts when it is not empty.
    bool Next(std::string &line) {
        line.clear();
        for (;;) {
            const size_t end = LineEnd(m_block, m_at);
            if (end != std::string::npos) {
                line.append(m_block, m_at, end - m_at);
                m_at = end + 1;
                return true;
            }
            if (line.empty())
                line.reserve(m_block.size() - m_at + RestOfLine());
            line.append(m_block, m_at, std::string::npos);
            if (!Fill())
                return !line.empty();
        }
    }

private:
    // How far the line that goes on past this block reaches into the file, read ahead without
    // moving on, so that a long line is allocated once at its size and never held twice while
    // it grows.
    size_t RestOfLine() const {
        const off_t here = lseek(m_fd, 0, SEEK_CUR);
        if (here < 0)
            return 0;
        char buffer[64 * 1024];
        size_t length = 0;
        for (off_t at = here;;) {
            const ssize_t n = pread(m_fd, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return length;
            const std::string_view block(buffer, static_cast<size_t>(n));
            const size_t end = LineEnd(block, 0);
            if (end != std::string_view::npos)
                return length + end;
            length += block.size();
            at += n;
        }
    }

    bool Fill() {
        constexpr size_t kBlock = 64 * 1024;
        m_block.resize(kBlock);
        m_at = 0;
        for (;;) {
            const ssize_t n = read(m_fd, m_block.data(), kBlock);
            if (n < 0 && errno == EINTR)
                continue;
            m_failed = m_failed || n < 0;
            m_block.resize(n > 0 ? static_cast<size_t>(n) : 0);
            return n > 0;
        }
    }

public:
    /// True when the file could not be read to its end: its lines stopped at an error.
    bool Failed() const { return m_failed; }

private:
    int m_fd;
    bool m_failed = false;
    std::string m_block;
    size_t m_at = 0;
};

LineSource::LineSource(const std::vector<std::string_view> &held) : m_held(&held) {}

LineSource::LineSource(int fd) : m_streamed(std::make_unique<StreamedLines>(fd)) {}

LineSource::~LineSource() = default;

bool LineSource::Next(std::string_view &line) {
    if (m_streamed) {
        // The last line's string is read into again, unless a text has kept it, or it was
        // long: the memory of a long line goes with it.
        if (!m_read || m_read.use_count() > 1 || m_read->capacity() > kReused)
            m_read = std::make_shared<std::string>();
        if (!m_streamed->Next(*m_read))
            return false;
        line = *m_read;
        return true;
    }
    if (m_next >= m_held->size())
        return false;
    line = (*m_held)[m_next++];
    return true;
}

std::shared_ptr<std::string> LineSource::Share() {
    return m_streamed ? m_read : nullptr;
}

bool LineSource::Failed() const {
    return m_streamed && m_streamed->Failed();
}

} // namespace batch
