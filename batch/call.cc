// CALL's passes: every caret doubled, the percent phase again, the second special-character
// phase, then the batch file of the name or the builtin.
#include "batch/interpreter.h"
#include "batch/text.h"
#include "batch/tokens.h"
#include "cmdlang/syntax.h"

namespace batch {

namespace {

// One level of CALL while it runs.
struct CallLevel {
    explicit CallLevel(size_t &calls) : m_calls(++calls) {}
    ~CallLevel() { --m_calls; }
    size_t &m_calls;
};

} // namespace

void Interpreter::CheckCallDepth() {
    // Every CALL is a level, of a batch file or of a command ("call call echo x"), so a line
    // of thousands of CALLs stops at the limit instead of copying itself thousands of times.
    if (m_calls >= kMaxCallDepth)
        Recursion(m_calls);
    CheckDepth();
}

// CALL's passes over the text after CALL: every caret doubled, the percent phase again, line
// ends dropped, and the second special-character phase.
void Interpreter::CallPasses(Rope &text) const {
    if (text.find('^') != Rope::npos) {
        std::string doubled;
        doubled.reserve(text.size() + text.size() / 2);
        text.EachPiece([&](std::string_view piece) {
            for (char c : piece) {
                doubled += c;
                if (c == '^')
                    doubled += c; // CALL doubles every caret, quoted ones too
            }
        });
        text = std::move(doubled);
    }
    if (text.find('%') != Rope::npos)
        text = Expand(std::move(text));
    text.RemoveAll('\r');
    if (text.find_first_of("^&|<>") != Rope::npos) {
        std::string flat = std::move(text).TakeFlat();
        cmd::SecondSpecialPhase(flat);
        text = std::move(flat);
    }
}

void Interpreter::Call(Rope text) {
    CheckCallDepth();
    const CallLevel level(m_calls);
    // Each pass leaves a text it would not change alone, so a long CALL line is not copied
    // for nothing; one look tells whether any would change it.
    static const CharSet kChanged("^%\r&|<>");
    if (text.find_first_of(kChanged) != Rope::npos)
        CallPasses(text);
    const size_t start = SkipDelimiters(text);
    if (start == text.size()) {
        Done();
        return;
    }
    text.RemovePrefix(start);
    if (text[0] == ':')
        return Refuse("CALL of a label");
    const size_t tokenEnd = WordEnd(text);
    const std::string token = text.substr(0, tokenEnd).Flat();
    // A batch file of the name is looked for before the builtin commands, as cmd.exe does.
    if (RunBatchByName(token, text, tokenEnd, true))
        return;
    Dispatch(std::move(text));
}

} // namespace batch
