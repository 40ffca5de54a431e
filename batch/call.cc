// CALL's passes: every caret doubled, the percent phase again, the second special-character
// phase, then the batch file of the name or the builtin.
#include <algorithm>

#include "batch/interpreter.h"
#include "batch/text.h"
#include "batch/tokens.h"

namespace batch {

namespace {

// CALL's second special-character phase: carets are used up outside quotes, quotes stay, and
// an operator that the first pass had escaped ends the text (it is not run as an operator).
// The text only ever shrinks, so it is done in place: a long CALL line is not copied.
void SecondSpecialPhase(std::string &text) {
    if (text.find_first_of("^&|<>") == std::string::npos)
        return;
    size_t out = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '^') {
            if (i + 1 < text.size())
                text[out++] = text[++i];
            continue;
        } else if (IsOperator(c)) {
            break;
        }
        text[out++] = c;
    }
    text.resize(out);
}

// One level of CALL while it runs.
struct CallLevel {
    explicit CallLevel(size_t &calls) : m_calls(++calls) {}
    ~CallLevel() { --m_calls; }
    size_t &m_calls;
};

} // namespace

void Interpreter::Call(std::string_view arguments) {
    Call(std::string(arguments));
}

void Interpreter::CheckCallDepth() {
    // Every CALL is a level, of a batch file or of a command ("call call echo x"), so a line
    // of thousands of CALLs stops at the limit instead of copying itself thousands of times.
    if (m_calls >= kMaxCallDepth)
        Recursion(m_calls);
    CheckDepth();
}

void Interpreter::Call(std::string text) {
    CheckCallDepth();
    const CallLevel level(m_calls);
    // Each pass leaves a text it would not change alone, so a long CALL line is not copied
    // for nothing.
    if (const size_t carets = std::count(text.begin(), text.end(), '^')) {
        std::string doubled;
        doubled.reserve(text.size() + carets);
        for (char c : text) {
            doubled += c;
            if (c == '^')
                doubled += c; // CALL doubles every caret, quoted ones too
        }
        text = std::move(doubled);
    }
    if (text.find('%') != std::string::npos)
        text = Expand(text);
    text = WithoutCarriageReturns(std::move(text));
    SecondSpecialPhase(text);
    const size_t start = SkipDelimiters(text);
    if (start == text.size()) {
        Done();
        return;
    }
    text.erase(0, start);
    if (text[0] == ':')
        return Refuse("CALL of a label");
    const size_t tokenEnd = WordEnd(text);
    const std::string token = text.substr(0, tokenEnd);
    // A batch file of the name is looked for before the builtin commands, as cmd.exe does.
    if (RunBatchByName(token, ArgumentsAfter(token, std::string_view(text).substr(tokenEnd), &text),
                       true))
        return;
    Dispatch(text, &text);
}

void Interpreter::Call(Rope text) {
    // Only a text without carets, percents or operators is left as it is by the passes above
    // (but for its line ends).
    if (text.find_first_of("^%&|<>") != Rope::npos)
        return Call(text.Flat());
    if (text.find('\r') != Rope::npos)
        text = text.Without('\r');
    CheckCallDepth();
    const CallLevel level(m_calls);
    const size_t start = SkipDelimiters(text);
    if (start == text.size()) {
        Done();
        return;
    }
    text = text.substr(start);
    if (text[0] == ':')
        return Refuse("CALL of a label");
    const size_t tokenEnd = WordEnd(text);
    const std::string token = text.substr(0, tokenEnd).Flat();
    const auto arguments = [&] {
        return BatchArguments(token, text.substr(SkipDelimiters(text, tokenEnd)));
    };
    if (RunBatchByName(token, arguments, true))
        return;
    Dispatch(text);
}

} // namespace batch
