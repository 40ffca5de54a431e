// The platform on Windows: the system's own command interpreter runs the batch files.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {

// The system's text for an error code, without its trailing line break.
std::string SystemText(DWORD error) {
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text.empty() ? "Error " + std::to_string(error) : Narrow(text);
}

class WindowsPlatform final : public Platform {
public:
    explicit WindowsPlatform(QuestionHandler question) : m_question(std::move(question)) {}

    Answer Question(const std::string &text) override {
        return m_question ? m_question(text) : Answer::No;
    }

    std::string Environment(const std::string &name) override {
        const std::wstring wideName = Wide(name);
        std::wstring value(256, L'\0');
        for (;;) {
            const DWORD size = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
            if (size == 0)
                return {};
            if (size < value.size()) {
                value.resize(size);
                return Narrow(value);
            }
            value.resize(size);
        }
    }

    void Execute(const std::string &program, const std::string &arguments) override {
        std::wstring line = Wide(BuildCommandLine(program, arguments));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                            nullptr, nullptr, &startup, &process))
            return; // a start failure stays here
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }

    void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) override {
        std::string bytes;
        for (const std::string &line : lines)
            bytes.append(line).append("\r\n");
        const HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            throw IoError(SystemText(GetLastError()));
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 30));
            if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                const DWORD error = GetLastError();
                CloseHandle(file);
                throw IoError(SystemText(error ? error : ERROR_DISK_FULL));
            }
            done += written;
        }
        if (!CloseHandle(file))
            throw IoError(SystemText(GetLastError()));
    }

private:
    QuestionHandler m_question;
};

} // namespace

std::unique_ptr<Platform> CreateSystemPlatform(QuestionHandler question) {
    return std::make_unique<WindowsPlatform>(std::move(question));
}

void PrepareProcess() {} // Windows gives every process its COMSPEC

void PrepareLargeBuffer(void *, std::size_t) {}

bool DisplayAvailable() { return true; } // every Windows session has a desktop

std::uint64_t PhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

} // namespace platform
