// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

/// Creates a fresh folder under TMPDIR and removes it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    /// path() + "/" + relative.
    std::string operator/(const std::string &relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
};

/// Makes the folder the working directory for the scope, then restores the old one.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string &path);
    ~ScopedWorkingDir();

private:
    std::string m_old;
};

/// A UTF-8 path as the file system names it (UTF-16 on Windows).
std::filesystem::path Utf8Path(const std::string &path);
/// Writes bytes to a file, creating or truncating it; paths here are UTF-8.
void WriteFile(const std::string &path, const std::string &bytes);
/// The whole content of a file; an empty text when it cannot be read.
std::string ReadFile(const std::string &path);
bool Exists(const std::string &path);
bool IsDirectory(const std::string &path);

} // namespace testing_support
