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


// A FOR variable's value is a view: into the loop's set, or into the name a wildcard found.
struct Interpreter::Bindings {
    char variable;
    std::string_view value;
    const Bindings *outer;

    const std::string_view *Find(char v) const {
        for (const Bindings *b = this; b; b = b->outer)
            if (b->variable == v)
                return &b->value;
        return nullptr;
    }
};

namespace {

// Replaces %v and %~modsv for the variables of the running FOR loops, into a string or a
// rope. The plain form is measured first, so that a line that takes a long value several
// times is allocated once, or is made a rope of views when that is long.
template <typename Bindings>
size_t SubstitutedSize(std::string_view text, const Bindings &bindings) {
    size_t size = text.size();
    for (size_t i = text.find('%'); i != std::string_view::npos && i + 1 < text.size();
         i = text.find('%', i + 1))
        if (const std::string_view *value = bindings.Find(text[i + 1]))
            size += value->size();
    return size;
}

template <typename Out, typename Bindings>
void SubstituteInto(Out &out, std::string_view text, const Bindings &bindings,
                    const std::string &workingFolder) {
    size_t i = 0;
    for (;;) {
        const size_t next = text.find('%', i);
        if (next == std::string_view::npos || next + 1 >= text.size()) {
            AddText(out, text.substr(i));
            return;
        }
        AddText(out, text.substr(i, next - i));
        i = next;
        if (const std::string_view *value = bindings.Find(text[i + 1])) {
            AddText(out, *value);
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
                if (const std::string_view *value = bindings.Find(text[v])) {
                    AddMade(out, ApplyTildeModifiers(text.substr(i + 2, v - i - 2), *value,
                                                     workingFolder));
                    i = v + 1;
                    done = true;
                }
            }
            if (done)
                continue;
        }
        AddText(out, text.substr(i, 1));
        ++i;
    }
}

template <typename Bindings>
std::string SubstituteForVariables(std::string_view text, const Bindings &bindings,
                                   const std::string &workingFolder) {
    std::string out;
    out.reserve(SubstitutedSize(text, bindings));
    SubstituteInto(out, text, bindings, workingFolder);
    return out;
}

} // namespace

BatchArguments SplitBatchArguments(const std::string &name, std::string_view rest) {
    return BatchArguments(name, std::string(rest.substr(SkipDelimiters(rest))));
}

namespace {

// Writes a line's rope into the string that its views are of, when no piece has to move
// further on than where it stands: a long line of a streamed file is expanded in its own
// string instead of into a second one. False, with the string as it was, when it cannot.
bool FlattenOver(const Rope &rope, std::string &text) {
    const char *const base = text.data();
    auto offset = [&](std::string_view piece) {
        return piece.data() >= base && piece.data() < base + text.size()
                   ? static_cast<size_t>(piece.data() - base)
                   : std::string::npos;
    };
    if (rope.size() > text.size())
        return false;
    size_t at = 0;
    for (std::string_view piece : rope.Pieces()) {
        if (const size_t from = offset(piece); from != std::string::npos && from < at)
            return false;
        at += piece.size();
    }
    at = 0;
    for (std::string_view piece : rope.Pieces()) {
        std::memmove(text.data() + at, piece.data(), piece.size());
        at += piece.size();
    }
    text.resize(at);
    return true;
}

} // namespace

Interpreter::Interpreter(size_t longText) : m_longText(longText) {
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

std::function<BatchArguments()> Interpreter::ArgumentsAfter(const std::string &token,
                                                            std::string_view rest,
                                                            std::string *owned) {
    return [&token, rest, owned] {
        if (!owned)
            return SplitBatchArguments(token, rest);
        owned->erase(0, static_cast<size_t>(rest.data() - owned->data()) + SkipDelimiters(rest));
        return BatchArguments(token, std::move(*owned));
    };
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

std::string Interpreter::Expand(std::string_view text) const {
    if (m_frames.empty())
        return ExpandCommandLine(text, m_lookup);
    return ExpandBatchLine(text, m_frames.back()->args, m_lookup);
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
        const std::string expanded = WithoutCarriageReturns(ExpandCommandLine(line, m_lookup));
        ParsedLine parsed = ParseLine(expanded, [](std::string &) { return false; });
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
        if (bindings && node.text.find('%') != std::string::npos) {
            const size_t size = SubstitutedSize(node.text, *bindings);
            if (size > m_longText) {
                Rope text;
                SubstituteInto(text, node.text, *bindings, m_files.WorkingFolderWindows());
                return Dispatch(text);
            }
            std::string text;
            text.reserve(size);
            SubstituteInto(text, node.text, *bindings, m_files.WorkingFolderWindows());
            return Dispatch(text, &text);
        }
        return Dispatch(node.text, nullptr);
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
        return Refuse(node.text);
    }
}

std::vector<std::string> Interpreter::WildcardItems(std::string_view word) {
    // A wildcard item stands for the matching files, in name order; no match, no item.
    std::vector<std::string> items;
    std::string folder, pattern;
    SplitLastComponent(RemoveQuotes(word), folder, pattern);
    const WinPath dir = m_files.Resolve(folder);
    if (dir.status != PathStatus::Ok || !dir.Exists() || HasWildcard(folder))
        return items;
    for (const std::string &name : m_files.MatchFiles(dir.Posix(), pattern))
        items.push_back(folder + name);
    return items;
}

void Interpreter::RunFor(const Node &node, const Bindings *bindings) {
    CheckDepth();
    // The set is the node's own text unless an outer loop's variable is in it; an item is a
    // view into the set, so a long item is held once, however many times the body names it.
    const bool substitutes = bindings && node.text.find('%') != std::string::npos;
    const std::string substituted =
        substitutes ? SubstituteForVariables(node.text, *bindings, m_files.WorkingFolderWindows())
                    : std::string();
    const std::string_view set = substitutes ? std::string_view(substituted) : node.text;
    // One item: false when the loop is to end, as when the batch file it is in was left.
    const auto runItem = [&](std::string_view item) {
        const Bindings inner{node.variable, item, bindings};
        if (m_echoOn && !node.left->quiet)
            EchoCommand(
                SubstituteForVariables(Rebuild(*node.left), inner, m_files.WorkingFolderWindows()));
        Run(*node.left, &inner);
        return m_frames.empty() || !m_frames.back()->leave;
    };
    for (std::string_view word : Words(set)) {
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

void Interpreter::Dispatch(std::string_view text, std::string *owned) {
    size_t end = 0;
    while (end < text.size() && !EndsCommandName(text[end]))
        ++end;
    if (end > 0) {
        const std::string name = AsciiLower(text.substr(0, end));
        // CALL takes over a text of the interpreter's making instead of copying it.
        if (owned && name == "call") {
            owned->erase(0, end);
            return Call(std::move(*owned));
        }
        if (Builtin builtin = FindBuiltin(name)) {
            builtin(*this, text.substr(end));
            return;
        }
    }
    const size_t tokenEnd = WordEnd(text);
    const std::string token(text.substr(0, tokenEnd));
    if (token.empty())
        return;
    if (!RunBatchByName(token, ArgumentsAfter(token, text.substr(tokenEnd), owned), false))
        NotRecognized(token);
}

void Interpreter::Dispatch(const Rope &text) {
    // The longest builtin name has five letters; only CALL and the builtins that take a rope
    // run from it, and anything else is made one string.
    size_t end = 0;
    while (end < text.size() && end <= 5 && !EndsCommandName(text[end]))
        ++end;
    if (end > 0 && end <= 5) {
        const std::string name = AsciiLower(text.substr(0, end).Flat());
        if (name == "call")
            return Call(text.substr(end));
        if (RopeBuiltin builtin = FindRopeBuiltin(name)) {
            builtin(*this, text.substr(end));
            return;
        }
    }
    std::string flat = text.Flat();
    Dispatch(flat, &flat);
}

bool Interpreter::RunBatchByName(const std::string &token,
                                 const std::function<BatchArguments()> &arguments, bool called) {
    const std::string name = RemoveQuotes(token);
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
        RunBatchFile(path.Posix(), path.info, arguments());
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
            return NotRecognized(std::string(args.Value(0)));
        lines = std::make_unique<LineSource>(fd);
    } else if ((script = Load(path, info))) {
        lines = std::make_unique<LineSource>(script->lines);
    } else {
        return NotRecognized(std::string(args.Value(0)));
    }
    Frame frame{std::move(args)};
    m_frames.push_back(&frame);
    // The line through the percent phase, in one string.
    const auto expand = [&](std::string_view raw) {
        std::string line = WithoutCarriageReturns(ExpandBatchLine(raw, frame.args, m_lookup));
        lines->Release();
        return line;
    };
    const LineSupplier more = [&](std::string &line) {
        std::string_view raw;
        if (!lines->Next(raw))
            return false;
        line = expand(raw);
        return true;
    };
    try {
        std::string line;
        std::string_view raw;
        while (!frame.leave && lines->Next(raw)) {
            if (!frame.args.IsRope() && raw.size() <= m_longText) {
                line = expand(raw);
            } else {
                // A long line, or one with long arguments, is expanded as a rope of the file's
                // line and the values it names; one plain command runs as that rope.
                std::shared_ptr<std::string> owner = lines->Take();
                if (owner)
                    raw = *owner;
                Rope rope = ExpandBatchLineToRope(raw, frame.args, m_lookup);
                if (owner)
                    rope.Keep(owner);
                if (rope.find('\r') != Rope::npos)
                    rope = rope.Without('\r');
                if (rope.size() > m_longText) {
                    if (const size_t command = PlainCommandStart(rope); command != Rope::npos) {
                        const Rope text = rope.substr(command);
                        if (m_echoOn)
                            EchoCommand(text.Flat());
                        Dispatch(text);
                        continue;
                    }
                }
                if (!owner || frame.args.IsRope() || !FlattenOver(rope, *owner))
                    line = rope.Flat();
                else
                    line = std::move(*owner);
            }
            ParsedLine parsed = ParseLine(std::move(line), more);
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
