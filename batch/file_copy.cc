// Copying file contents, by the kernel where it can.
#include "batch/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace batch {

namespace {

constexpr size_t kChunk = 1 << 20;

int WriteAll(int out, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(out, data, size);
        if (n < 0 && errno == EINTR)
            continue;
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

#if defined(__linux__)
// Copies up to length bytes by the kernel, at the offsets given or, where they are null, at
// the files' own positions, which then advance; 1 means "not here" when nothing was copied
// yet. Ends early where the source does.
int CopyBytes(int in, off_t *from, int out, off_t *to, off_t length, bool &first) {
    while (length > 0) {
        const ssize_t n = copy_file_range(
            in, from, out, to, static_cast<size_t>(std::min<off_t>(length, kChunk * 64)), 0);
        if (n > 0) {
            first = false;
            length -= n;
            continue;
        }
        if (n == 0)
            return 0; // the source ended
        if (errno == EINTR)
            continue;
        if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                      errno == EBADF))
            return 1;
        return errno;
    }
    return 0;
}

// File systems (by device) that said they cannot share blocks: they are not asked again.
std::vector<dev_t> &CannotClone() {
    static std::vector<dev_t> devices;
    return devices;
}

bool CloneMayWork(dev_t device) {
    const std::vector<dev_t> &cannot = CannotClone();
    return std::find(cannot.begin(), cannot.end(), device) == cannot.end();
}

void NoteCloneFailure(dev_t device, int error) {
    if (error == EOPNOTSUPP || error == ENOTTY || error == ENOSYS)
        CannotClone().push_back(device);
}

// The source's data by the kernel: its holes stay holes in the copy, so a sparse file stays
// sparse. Where the whole file goes into an empty one and the file system can share blocks,
// the copy shares them. 1 means "not here" (the data must be read).
int CopySparse(int in, const struct stat &source, int out, bool fresh) {
    off_t inStart = 0, outStart = 0;
    if (!fresh) {
        inStart = lseek(in, 0, SEEK_CUR);
        outStart = lseek(out, 0, SEEK_CUR);
        if (inStart < 0 || outStart < 0)
            return 1;
    }
    if (fresh && source.st_size > 0 && CloneMayWork(source.st_dev)) {
        if (ioctl(out, FICLONE, in) == 0) {
            lseek(out, 0, SEEK_END);
            lseek(in, 0, SEEK_END);
            return 0;
        }
        NoteCloneFailure(source.st_dev, errno);
    }
    bool first = true;
    // Every byte has its block: no hole to keep, one run from where both files are.
    if (static_cast<unsigned long long>(source.st_blocks) * 512 >=
        static_cast<unsigned long long>(source.st_size))
        return CopyBytes(in, nullptr, out, nullptr, source.st_size - inStart, first);
    // Before anything is copied, a way that does not work here leaves both files as they were.
    const auto notHere = [&] {
        lseek(in, inStart, SEEK_SET);
        return 1;
    };
    for (off_t at = inStart; at < source.st_size;) {
        const off_t data = lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // a hole to the end
            return first ? notHere() : errno;
        }
        const off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return first ? notHere() : errno;
        off_t from = data, to = outStart + (data - inStart);
        const int error = CopyBytes(in, &from, out, &to, hole - data, first);
        if (error == 1)
            return notHere();
        if (error)
            return error;
        at = hole;
    }
    // The length, with a hole at the end where the source has one.
    const off_t end = outStart + (source.st_size - inStart);
    if (ftruncate(out, end) != 0)
        return errno;
    lseek(out, end, SEEK_SET);
    lseek(in, source.st_size, SEEK_SET);
    return 0;
}
#endif

// The kernel copies without the data passing through this process; 1 means "not here".
int CopyInKernel(int in, const struct stat &source, int out, bool fresh) {
#if defined(__linux__)
    if (const int sparse = CopySparse(in, source, out, fresh); sparse != 1)
        return sparse;
    bool first = true; // to the source's end, however long
    return CopyBytes(in, nullptr, out, nullptr, std::numeric_limits<off_t>::max(), first);
#else
    (void)in;
    (void)source;
    (void)out;
    (void)fresh;
    return 1;
#endif
}

} // namespace

int AppendFrom(int out, const Source &in, bool ascii, bool fresh) {
    int error = ascii ? 1 : CopyInKernel(in.fd, in.info, out, fresh);
    if (error == 1)
        error = CopyByReading(in.fd, out, ascii);
    return error;
}

int AppendFileTo(int out, const std::string &source, bool ascii) {
    Source in;
    if (int error = OpenSource(source, in))
        return error;
    const int error = AppendFrom(out, in, ascii, false);
    close(in.fd);
    return error;
}

int OpenSource(const std::string &path, Source &source) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    source.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int error = source.fd < 0 ? errno : 0;
    if (!error && (fstat(source.fd, &source.info) != 0 || !S_ISREG(source.info.st_mode)))
        error = EACCES;
    if (error && source.fd >= 0) {
        close(source.fd);
        source.fd = -1;
    }
    return error;
}

OpenedFile &OpenedFile::operator=(OpenedFile &&other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.Take();
    }
    return *this;
}

OpenedFile::~OpenedFile() {
    if (m_fd >= 0)
        close(m_fd);
}

// ---- NewFile ---------------------------------------------------------------------------------

namespace {

std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A name in the folder that no file has: random, and taken with O_EXCL or linkat, which
// fail rather than reuse one.
std::string RandomName(const std::string &folder) {
    static std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, "/.velmora-%016llx.tmp",
                  static_cast<unsigned long long>(random()));
    return folder + name;
}

} // namespace

NewFile::~NewFile() {
    if (m_fd >= 0)
        close(m_fd);
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
}

int NewFile::Create(const std::string &destination) {
    m_destination = destination;
    const std::string folder = FolderOf(destination);
#if defined(O_TMPFILE)
    // An unnamed file needs /proc to be given a name later.
    static const bool named = access("/proc/self/fd", X_OK) == 0;
    if (named) {
        m_fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_unnamed = true;
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomName(folder);
        m_fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int NewFile::Publish() {
    const int fd = m_fd;
    m_fd = -1;
    if (m_unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // Where the destination is new, the file gets its name in one step.
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_destination.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return close(fd) == 0 ? 0 : errno;
        if (errno != EEXIST) {
            const int error = errno;
            close(fd);
            return error;
        }
        // It exists: the old file goes, and the new one takes its name, so that a copy cut
        // short leaves the old file or none. Not a rename over it: ext4 writes the data of a
        // file renamed over another out at once, which made a second run over complete
        // folders three times as slow as the first.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (unlink(m_destination.c_str()) != 0 && errno != ENOENT)
                break; // the rename below says why
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_destination.c_str(),
                       AT_SYMLINK_FOLLOW) == 0)
                return close(fd) == 0 ? 0 : errno;
            if (errno != EEXIST) {
                const int error = errno;
                close(fd);
                return error;
            }
        }
        for (int attempt = 0; attempt < 100 && m_temporary.empty(); ++attempt) {
            const std::string name = RandomName(FolderOf(m_destination));
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                m_temporary = name;
            else if (errno != EEXIST) {
                const int error = errno;
                close(fd);
                return error;
            }
        }
    }
    if (close(fd) != 0)
        return errno;
    if (m_temporary.empty())
        return EEXIST;
    if (rename(m_temporary.c_str(), m_destination.c_str()) != 0)
        return errno; // the destructor removes the temporary file
    m_temporary.clear();
    return 0;
}

} // namespace batch
