// A temporary folder for one test, removed with everything in it afterwards.
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("velmora-test-" + std::to_string(random()));
        std::error_code error;
        // create_directory gives false when the name is already taken, so a folder made by someone
        // else is never adopted; the next attempt draws a new number.
        if (fs::create_directory(candidate, error)) {
            m_path = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

// Each call takes an error code, so a failure here does not throw out of the destructor. The
// iterator yields a folder before entering it, so the access added in the loop body is there when
// the increment opens that folder.
TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only entries behind; give the owner write access before removing.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    // The iterator does not yield m_path itself, and removing entries needs write access to the
    // folder holding them.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

// The old folder is noted before the change; if the change throws, the destructor does not run.
ScopedWorkingDir::ScopedWorkingDir(const std::string &path) : m_old(fs::current_path().string()) {
    fs::current_path(path);
}

ScopedWorkingDir::~ScopedWorkingDir() {
    std::error_code ignored;
    fs::current_path(m_old, ignored);
}

fs::path Utf8Path(const std::string &path) {
    // char8_t text is taken as UTF-8, whatever the platform's narrow encoding.
    return fs::path(std::u8string(path.begin(), path.end()));
}

void WriteFile(const std::string &path, const std::string &bytes) {
    // Binary mode keeps line ends exactly as given.
    std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool Exists(const std::string &path) {
    std::error_code ignored;
    // Looks at the link itself, so a dangling link exists here, whereas IsDirectory follows links.
    return fs::exists(fs::symlink_status(Utf8Path(path), ignored));
}

bool IsDirectory(const std::string &path) {
    std::error_code ignored;
    return fs::is_directory(Utf8Path(path), ignored);
}

} // namespace testing_support
