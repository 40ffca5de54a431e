// The physical lines of a batch file, held or streamed, split by one rule: a line ends at a
// line feed, or at Ctrl-Z, which ends one too.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace batch {

/// Batch files larger than this are read a block at a time as they run, as cmd.exe reads every
/// batch file, so a driver script of tens of megabytes is never held whole; smaller ones are
/// held once and run again from memory.
inline constexpr off_t kHeldScriptSize = 1 << 20;

/// Where the line that starts at from ends (its line feed or Ctrl-Z); npos when it goes on.
size_t LineEnd(std::string_view text, size_t from);

/// The lines of a file held whole, as views into its bytes: a last line without an ending
/// counts when it is not empty.
std::vector<std::string_view> SplitLines(std::string_view bytes);

class StreamedLines;

/// The lines of one run of a batch file, one after another: views into the held file's bytes,
/// or read from the file a block at a time, the same lines either way.
class LineSource {
public:
    /// The held lines, which outlive the source.
    explicit LineSource(const std::vector<std::string_view> &held);
    /// Streams the open file, which the source closes.
    explicit LineSource(int fd);
    ~LineSource();
    LineSource(const LineSource &) = delete;
    LineSource &operator=(const LineSource &) = delete;

    /// The next physical line as it stands in the file, valid until the next call; false at
    /// the end.
    bool Next(std::string_view &line);
    /// The streamed line Next gave last, to be kept by what points into it (the source then
    /// reads the next line into a string of its own); nothing for a held line, which lives as
    /// long as the file's bytes.
    std::shared_ptr<std::string> Share();
    /// True when the file could not be read to its end: its lines stopped at an error.
    bool Failed() const;

private:
    const std::vector<std::string_view> *m_held = nullptr;
    size_t m_next = 0;
    std::unique_ptr<StreamedLines> m_streamed;
    std::shared_ptr<std::string> m_read;
};

} // namespace batch
