// Copying file contents, by the kernel where it can.
#include "platform/batch/file_copy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace batch {

namespace {

// Appends one file's content to a descriptor the caller has opened. A binary copy first tries the
// kernel and falls back to a read and write loop; an ASCII copy goes straight to that loop, as its
// bytes must be searched for the end mark. Results are errno values with 0 for success, and 1 from
// the kernel copy asks for the fallback.
constexpr size_t kChunk = 1 << 20;

int WriteAll(int out, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(out, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // write may take only part of the data, hence the loop. A result of 0 is turned into an
        // error, as retrying it could go on forever.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int CopyByReading(int in, int out, bool ascii) {
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        size_t size = static_cast<size_t>(n);
        if (ascii) {
            if (const void *eof = std::memchr(buffer.data(), '\x1a', size))
                return WriteAll(out, buffer.data(), static_cast<const char *>(eof) - buffer.data());
        }
        if (int error = WriteAll(out, buffer.data(), size))
            return error;
    }
}

// The kernel copies without the data passing through this process; 1 means "not here".
int CopyInKernel(int in, int out) {
#if defined(__linux__)
    bool first = true;
    for (;;) {
        // The null offsets make the call use and advance both descriptors' own positions, so each
        // round continues where the last one ended.
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, kChunk * 64, 0);
        if (n > 0) {
            first = false;
            continue;
        }
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        // Falls back only while nothing has been copied; later the same codes are reported as
        // failures. EBADF is included because Linux also gives it for an output opened with
        // O_APPEND, which write accepts.
        if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                      errno == EBADF))
            return 1;
        return errno;
    }
#else
    (void)in;
    (void)out;
    return 1;
#endif
}

} // namespace

int AppendFileTo(int out, const std::string &source, bool ascii) {
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    int error = ascii ? 1 : CopyInKernel(in, out);
    if (error == 1)
        error = CopyByReading(in, out, ascii);
    // Only the source is closed; out stays open for the caller, and after a failure it keeps
    // whatever was already written.
    close(in);
    return error;
}

} // namespace batch
