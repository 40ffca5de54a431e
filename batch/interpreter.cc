// Runs command lines and batch files: FOR loops, CALL, the builtin commands, ECHO state and
// the errorlevel.
#include "batch/interpreter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/builtins.h"
#include "batch/lines.h"
#include "batch/text.h"
#include "batch/tokens.h"

extern char **environ;

namespace batch {

namespace {

/// Ends all batch processing (a fatal syntax error or runaway CALL nesting).
struct BatchAbort {};

// The characters that end a builtin's name, as in "echo." or "md\\x".
bool EndsCommandName(char c) {
    switch (c) {
    case '.':
    case '/':
    case '\\':
    case '(':
    case ':':
    case '+':
    case '[':
    case ']':
    case '"':
        return true;
    default:
        return IsDelimiter(c);
    }
}

} // namespace

struct Interpreter::Script {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::string bytes;                   // the file as read, held once
    std::vector<std::string_view> lines; // its lines, inside bytes
};

// A FOR variable's value: an item of the loop's set, or a name a wildcard found.
struct Interpreter::Bindings {
    char variable;
    const Rope &value;
    const Bindings *outer;

    const Rope *Find(char v) const {
        for (const Bindings *b = this; b; b = b->outer)
            if (b->variable == v)
                return &b->value;
        return nullptr;
    }
};

namespace {

// Replaces %v and %~modsv for the variables of the running FOR loops.
template <typename Bindings>
Rope SubstituteForVariables(const Rope &text, const Bindings &bindings,
                            const std::string &workingFolder) {
    Rope out;
    out.Reserve(text.size() + 64);
    size_t i = 0;
    for (;;) {
        const size_t next = text.find('%', i);
        if (next == Rope::npos || next + 1 >= text.size()) {
            out.Append(text, i);
            return out;
        }
        out.Append(text, i, next - i);
        i = next;
        if (const Rope *value = bindings.Find(text[i + 1])) {
            out.Append(*value);
            i += 2;
            continue;
        }
        if (text[i + 1] == '~') {
            size_t end = i + 2;
            while (end < text.size() && IsTildeModifier(text[end]))
                ++end;
            // The letters may also end in the variable itself (%~nxn): back off to find it.
            bool done = false;
            for (size_t v = std::min(end, text.size() - 1); v >= i + 2 && !done; --v) {
                if (const Rope *value = bindings.Find(text[v])) {
                    out.AppendOwned(ApplyTildeModifiers(text.substr(i + 2, v - i - 2).Flat(),
                                                        value->Flat(), workingFolder));
                    i = v + 1;
                    done = true;
                }
            }
            if (done)
                continue;
        }
        out.Append(text, i, 1);
        ++i;
    }
}

} // namespace

BatchArguments SplitBatchArguments(const std::string &name, Rope rest) {
    rest.RemovePrefix(SkipDelimiters(rest));
    return BatchArguments(name, std::move(rest));
}

Interpreter::Interpreter() {
    m_lookup = [this](std::string_view name) { return Variable(name); };
    // Names match without regard to case; of two that differ only in case, the first wins.
    for (char **entry = environ; entry && *entry; ++entry) {
        if (const char *eq = std::strchr(*entry, '='); eq && eq != *entry) {
            const std::string_view name(*entry, static_cast<size_t>(eq - *entry));
            m_environment.emplace(name, eq + 1);
            m_environmentFolded.emplace(FoldCase(name), eq + 1);
        }
    }
}

void Interpreter::Error(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    m_console.Err(line);
}

std::optional<std::string> Interpreter::Variable(std::string_view name) const {
    if (name.empty())
        return std::nullopt;
    if (auto it = m_environment.find(std::string(name)); it != m_environment.end())
        return it->second;
    const std::string upper = FoldCase(name);
    if (auto it = m_environmentFolded.find(upper); it != m_environmentFolded.end())
        return it->second;
    if (upper == "ERRORLEVEL")
        return std::to_string(m_errorLevel);
    if (upper == "CD")
        return m_files.WorkingFolderWindows();
    if (upper == "CMDEXTVERSION")
        return std::string("2");
    if (upper == "RANDOM")
        return std::to_string(std::rand() % 32768);
    if (upper == "DATE" || upper == "TIME") {
        const std::time_t now = std::time(nullptr);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, upper == "DATE" ? "%a %m/%d/%Y" : "%H:%M:%S.00",
                      std::localtime(&now));
        return std::string(buffer);
    }
    return std::nullopt;
}

Rope Interpreter::Expand(Rope text) const {
    if (m_frames.empty())
        return ExpandCommandLine(text.Flat(), m_lookup);
    auto line = std::make_shared<std::string>(std::move(text).TakeFlat());
    Rope expanded = ExpandBatchLine(*line, m_frames.back()->args, m_lookup);
    expanded.Keep(std::move(line));
    return expanded;
}

namespace {

// The stack the interpreter may use: the thread's limit less room for the parser, the
// builtins and the C library below the deepest level.
size_t StackBudget() {
    constexpr size_t kReserve = size_t{2} << 20;
    rlimit limit{};
    size_t size = size_t{8} << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        size = static_cast<size_t>(limit.rlim_cur);
    size = std::min(size, size_t{256} << 20);
    return size > 2 * kReserve ? size - kReserve : size / 2;
}

} // namespace

namespace {

// Where the stack stands now, as a number: the frame of the calling function. Addresses are
// compared as integers, which is defined where pointers to unrelated objects are not.
[[gnu::noinline]] std::uintptr_t StackPosition() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

} // namespace

void Interpreter::CheckDepth() {
    if (m_stackBase == 0)
        return;
    const std::uintptr_t here = StackPosition();
    const std::uintptr_t used = here < m_stackBase ? m_stackBase - here : here - m_stackBase;
    if (used > m_stackBudget)
        Recursion(std::max(m_frames.size(), m_calls));
}

void Interpreter::Recursion(size_t count) {
    Error("******  B A T C H   R E C U R S I O N  exceeds STACK limits ******\r\n"
          "Recursion Count=" +
          std::to_string(count) +
          ", Stack Usage=90 percent\r\n"
          "******       B A T C H   PROCESSING IS   A B O R T E D      ******");
    Fail(1);
    throw BatchAbort{};
}

int Interpreter::RunCommandLine(std::string_view line) {
    m_stackBase = StackPosition();
    m_stackBudget = StackBudget();
    // The mark is this run's alone: it is cleared however the run ends.
    struct ClearMark {
        std::uintptr_t &mark;
        ~ClearMark() { mark = 0; }
    } clearMark{m_stackBase};
    try {
        Rope expanded = ExpandCommandLine(line, m_lookup);
        expanded.RemoveAll('\r');
        ParsedLine parsed = ParseLine(std::move(expanded), [](Rope &) { return false; });
        if (parsed.node)
            Run(*parsed.node, nullptr);
    } catch (const SyntaxError &error) {
        Error(error.message);
        Fail(255);
    } catch (const BatchAbort &) {
    }
    m_console.Flush();
    return m_errorLevel;
}

void Interpreter::ReadFailed() {
    // A batch file that cannot be read to its end is no script to go on with: its run ends.
    Error("The system cannot read from the specified device.");
    Fail(1);
    throw BatchAbort{};
}

void Interpreter::Refuse(const std::string &what) {
    // Deliberately unlike cmd.exe, which would carry these out.
    Error(what + " is not supported by velmora-cmd; the command was not run.");
    Fail(1);
}

void Interpreter::NotRecognized(const std::string &token) {
    Error("'" + token +
          "' is not recognized as an internal or external command,\r\n"
          "operable program or batch file.");
    Fail(9009);
}

void Interpreter::EchoCommand(const std::string &text) {
    m_console.Out("\r\n" + m_files.WorkingFolderWindows() + ">" + text + " \r\n");
}

void Interpreter::Run(const Node &node, const Bindings *bindings) {
    switch (node.kind) {
    case NodeKind::Command: {
        if (!node.text.empty() && node.text[0] == ':')
            return; // a label
        if (node.redirected)
            return Refuse("Redirection");
        if (bindings && node.text.find('%') != Rope::npos)
            return Dispatch(
                SubstituteForVariables(node.text, *bindings, m_files.WorkingFolderWindows()));
        return Dispatch(node.text);
    }
    case NodeKind::Block:
        CheckDepth();
        if (node.redirected)
            return Refuse("Redirection");
        if (node.left)
            Run(*node.left, bindings);
        return;
    case NodeKind::For:
        return RunFor(node, bindings);
    case NodeKind::Sequence:
        for (const auto &operand : node.operands) {
            Run(*operand, bindings);
            if (!m_frames.empty() && m_frames.back()->leave)
                return;
        }
        return;
    case NodeKind::And:
    case NodeKind::Or:
        // a && b && c runs each next command while the last one succeeded; || while it failed.
        Run(*node.operands.front(), bindings);
        for (size_t i = 1; i < node.operands.size(); ++i)
            if (m_lastOk == (node.kind == NodeKind::And))
                Run(*node.operands[i], bindings);
        return;
    case NodeKind::Pipe:
        return Refuse("A pipe");
    case NodeKind::Unsupported:
        return Refuse(node.text.Flat());
    }
}

std::vector<std::string> Interpreter::WildcardItems(const Rope &word) {
    // A wildcard item stands for the matching files, in name order; no match, no item.
    std::vector<std::string> items;
    std::string folder, pattern;
    SplitLastComponent(RemoveQuotes(word).Flat(), folder, pattern);
    const WinPath dir = m_files.Resolve(folder);
    if (dir.status != PathStatus::Ok || !dir.Exists() || HasWildcard(folder))
        return items;
    for (const std::string &name : m_files.MatchFiles(dir.Posix(), pattern))
        items.push_back(folder + name);
    return items;
}

void Interpreter::RunFor(const Node &node, const Bindings *bindings) {
    CheckDepth();
    // The set is the node's own text unless an outer loop's variable is in it.
    const bool substitutes = bindings && node.text.find('%') != Rope::npos;
    const Rope substituted =
        substitutes ? SubstituteForVariables(node.text, *bindings, m_files.WorkingFolderWindows())
                    : Rope();
    const Rope &set = substitutes ? substituted : node.text;
    // One item: false when the loop is to end, as when the batch file it is in was left.
    const auto runItem = [&](const Rope &item) {
        const Bindings inner{node.variable, item, bindings};
        if (m_echoOn && !node.left->quiet)
            EchoCommand(
                SubstituteForVariables(Rebuild(*node.left), inner, m_files.WorkingFolderWindows())
                    .Flat());
        Run(*node.left, &inner);
        return m_frames.empty() || !m_frames.back()->leave;
    };
    for (size_t i = SkipDelimiters(set); i < set.size(); i = SkipDelimiters(set, i)) {
        const size_t end = WordEndFrom(set, i);
        const Rope word = set.substr(i, end - i);
        i = end;
        if (!HasWildcard(word)) {
            if (!runItem(word))
                return;
            continue;
        }
        for (const std::string &item : WildcardItems(word))
            if (!runItem(item))
                return;
    }
}

void Interpreter::Dispatch(Rope text) {
    // A builtin's name is no longer than the longest of the table's.
    size_t end = 0;
    while (end < text.size() && end <= kLongestBuiltinName && !EndsCommandName(text[end]))
        ++end;
    if (end > 0 && end <= kLongestBuiltinName) {
        if (Builtin builtin = FindBuiltin(AsciiLower(text.substr(0, end).Flat()))) {
            text.RemovePrefix(end);
            return builtin(*this, std::move(text));
        }
    }
    const size_t tokenEnd = WordEnd(text);
    const std::string token = text.substr(0, tokenEnd).Flat();
    if (token.empty())
        return;
    if (!RunBatchByName(token, text, tokenEnd, false))
        NotRecognized(token);
}

bool Interpreter::RunBatchByName(const std::string &token, const Rope &line, size_t rest,
                                 bool called) {
    Rope unquoted = token;
    unquoted.RemoveAll('"');
    const std::string name = std::move(unquoted).TakeFlat();
    if (name.empty())
        return false;
    // Only batch files are ever run: never a program, and only from the named folder, never
    // from PATH (cmd.exe would also run a creach.exe or creach.com found first).
    std::vector<std::string> candidates;
    const std::string ext = name.size() >= 4 ? AsciiLower(name.substr(name.size() - 4)) : "";
    if (ext == ".bat" || ext == ".cmd")
        candidates.push_back(name);
    candidates.push_back(name + ".bat");
    candidates.push_back(name + ".cmd");
    for (const std::string &candidate : candidates) {
        const WinPath path = m_files.Resolve(candidate);
        if (path.status != PathStatus::Ok || path.device || !path.IsFile())
            continue;
        const bool inBatch = !m_frames.empty();
        RunBatchFile(path.Posix(), path.info, SplitBatchArguments(token, line.substr(rest)));
        // Without CALL, control goes to the other batch file and does not come back.
        if (!called && inBatch)
            m_frames.back()->leave = true;
        return true;
    }
    return false;
}

std::shared_ptr<const Interpreter::Script> Interpreter::Load(const std::string &path,
                                                             const struct stat &info) {
    auto &cached = m_scripts[path];
    if (cached && cached->device == info.st_dev && cached->inode == info.st_ino &&
        cached->size == info.st_size && cached->modified.tv_sec == info.st_mtim.tv_sec &&
        cached->modified.tv_nsec == info.st_mtim.tv_nsec)
        return cached;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto script = std::make_shared<Script>();
    script->device = info.st_dev;
    script->inode = info.st_ino;
    script->size = info.st_size;
    script->modified = info.st_mtim;
    // One buffer of the file's size, read straight into (a file that grew meanwhile is read
    // to its end); the lines are views into it, so a script costs about its own size.
    std::string &bytes = script->bytes;
    bytes.resize(static_cast<size_t>(std::max<off_t>(info.st_size, 0)) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            ReadFailed(); // the file's lines so far are not the script
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    close(fd);
    bytes.resize(filled);
    script->lines = SplitLines(bytes);
    cached = script;
    return script;
}

void Interpreter::RunBatchFile(const std::string &path, const struct stat &info,
                               BatchArguments args) {
    if (m_frames.size() >= kMaxCallDepth)
        Recursion(m_frames.size());
    CheckDepth();
    std::shared_ptr<const Script> script;
    std::unique_ptr<LineSource> lines;
    if (info.st_size > kHeldScriptSize) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return NotRecognized(args.Name());
        lines = std::make_unique<LineSource>(fd);
    } else if ((script = Load(path, info))) {
        lines = std::make_unique<LineSource>(script->lines);
    } else {
        return NotRecognized(args.Name());
    }
    Frame frame{std::move(args)};
    m_frames.push_back(&frame);
    // The line through the percent phase. A long text made of a streamed line keeps the
    // line's string, where a short one is a copy of its own.
    const auto expand = [&](std::string_view raw) {
        Rope line = ExpandBatchLine(raw, frame.args, m_lookup);
        line.Keep(lines->Share());
        line.RemoveAll('\r');
        return line;
    };
    const LineSupplier more = [&](Rope &line) {
        std::string_view raw;
        if (!lines->Next(raw))
            return false;
        line = expand(raw);
        return true;
    };
    try {
        std::string_view raw;
        while (!frame.leave && lines->Next(raw)) {
            ParsedLine parsed = ParseLine(expand(raw), more);
            if (parsed.unclosed) {
                // The unfinished block is thrown away and the file ends.
                Fail(255);
                break;
            }
            if (!parsed.node)
                continue;
            if (m_echoOn && !parsed.node->quiet)
                EchoCommand(Rebuild(*parsed.node));
            Run(*parsed.node, nullptr);
        }
        if (lines->Failed())
            ReadFailed();
    } catch (const SyntaxError &error) {
        m_frames.pop_back();
        Error(error.message);
        Fail(255);
        throw BatchAbort{};
    } catch (...) {
        m_frames.pop_back();
        throw;
    }
    m_frames.pop_back();
}

} // namespace batch
