// Copying file contents, by the kernel where it can, into files that appear whole or not at all.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

namespace batch {

/// A source opened for reading, with its status as it was opened.
struct Source {
    int fd = -1;
    struct stat info {};
};

/// Appends the content of in to the open descriptor out, from the positions both are at. In
/// ASCII mode the source ends at its first Ctrl-Z. fresh says that out is empty and both are at
/// their start (a new copy of one file): no position need be read, and the copy may share the
/// source's blocks. Gives 0 or the errno of the failure.
int AppendFrom(int out, const Source &in, bool ascii, bool fresh);

/// Appends the content of the file at source to the open descriptor out.
int AppendFileTo(int out, const std::string &source, bool ascii);

/// Opens a file for reading; only a regular file qualifies, so a FIFO or a device (which
/// would never end) gives EACCES. Gives 0 or the errno, and on failure nothing stays open.
int OpenSource(const std::string &path, Source &source);

/// A descriptor that is closed with its owner unless it was taken.
class OpenedFile {
public:
    OpenedFile() = default;
    explicit OpenedFile(int fd) : m_fd(fd) {}
    OpenedFile(OpenedFile &&other) noexcept : m_fd(other.Take()) {}
    OpenedFile &operator=(OpenedFile &&other) noexcept;
    ~OpenedFile();
    /// Gives the descriptor up to the caller, who closes it.
    int Take() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

/// A file being written in the destination's folder, invisible under the destination's name
/// until Publish: a failure or a kill at any moment leaves the old file or none, never a
/// truncated one.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;
    /// Removes what was written unless it was published.
    ~NewFile();

    /// Creates the file for destination: unnamed where the system allows it, else under a
    /// fresh random name that nobody else holds. Gives 0 or an errno.
    int Create(const std::string &destination);
    int Descriptor() const { return m_fd; }
    /// Closes the file and puts it in place of the destination in one step.
    int Publish();

private:
    std::string m_destination, m_temporary;
    int m_fd = -1;
    bool m_unnamed = false;
};

} // namespace batch
