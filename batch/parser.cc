// The special-character phase: quotes, carets, &, &&, ||, |, redirection, ( ) blocks and the
// FOR command, turned into a tree of commands.
#include "batch/parser.h"

#include <algorithm>
#include <cstring>

#include "batch/text.h"
#include "batch/tokens.h"

namespace batch {

namespace {

constexpr const char *kIncorrect = "The syntax of the command is incorrect.";
// What ends a run of ordinary characters in a command or a FOR set.
const CharSet kCommandSpecials("\n\"^&|)<>");
// Counts blocks and FOR commands together, whichever way they alternate: the 200th level still
// parses and the 201st is a syntax error.
constexpr int kMaxNesting = 200;

// How ParseSequence treats a line's end: Line steps over it and goes on, Block does too and also
// asks for more lines until its ')', Body stops in front of it, as a FOR body ends with its line.
enum class Mode { Line, Block, Body };

// Returns the error instead of throwing it, so that callers can choose between it and kIncorrect
// in one throw expression.
SyntaxError Unexpected(const std::string &token) {
    return SyntaxError{token + " was unexpected at this time."};
}

// Joins two commands under one operator. A null side is an absent command and the other side comes
// back alone, so a trailing & adds nothing. A left side of the same kind is extended, which makes
// "a & b & c" one node with three operands; parentheses are kept apart, because a block has a kind
// of its own. A new node is quiet when its first operand is.
std::unique_ptr<Node> Chain(NodeKind kind, std::unique_ptr<Node> left,
                            std::unique_ptr<Node> right) {
    if (!left)
        return right;
    if (!right)
        return left;
    if (left->kind == kind) {
        left->operands.push_back(std::move(right));
        return left;
    }
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->quiet = left->quiet;
    node->operands.push_back(std::move(left));
    node->operands.push_back(std::move(right));
    return node;
}

class Parser {
public:
    // Only a reference to more is kept, so the supplier has to outlive the parser.
    Parser(Rope text, const LineSupplier &more) : m_text(std::move(text)), m_more(more) {}

    std::unique_ptr<Node> ParseAll() { return ParseSequence(Mode::Line); }
    bool Unclosed() const { return m_unclosed; }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Past the end this gives NUL, which lets callers look ahead without checking the length
    // first.
    char Peek(size_t ahead = 0) const {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }
    // Called with the cursor at the end of the text, so afterwards the cursor stands on the added
    // line break. The text only grows at its back, which keeps the cursor and earlier positions
    // valid.
    bool Pull() {
        Rope line;
        if (!m_more(line))
            return false;
        m_text.Append(std::string_view("\n"));
        m_text.Append(line);
        return true;
    }
    // The qualified name is needed: inside the class the member hides the free function.
    void SkipDelimiters() { m_pos = batch::SkipDelimiters(m_text, m_pos); }
    // With no block open a ')' is ordinary text, so it ends a command only while m_depth is above
    // zero.
    bool AtCommandEnd() const {
        return AtEnd() || Peek() == '\n' || (Peek() == ')' && m_depth > 0);
    }
    // The keyword at the cursor, when it is followed by a delimiter, the end or one of stops.
    bool AtKeyword(const char *word, const char *stops = "") const {
        // The word must be given in lower case, since only the text's side is folded. The stops
        // let "in(" and "rem." count as keywords though no delimiter follows.
        size_t i = 0;
        for (; word[i]; ++i) {
            const char c = Peek(i);
            if (c == '\0' || (c | 0x20) != word[i])
                return false;
        }
        const char after = Peek(i);
        return after == '\0' || after == '\n' || IsDelimiter(after) ||
               (after && std::string_view(stops).find(after) != std::string_view::npos);
    }
    // Reads the word for an error message without moving the cursor.
    std::string NextToken() const {
        return m_text.substr(m_pos, WordEndFrom(m_text, m_pos, Quotes::AsShown) - m_pos).Flat();
    }
    std::string OperatorAt() const {
        std::string op(1, Peek());
        if ((op[0] == '&' || op[0] == '|' || op[0] == '>') && Peek(1) == op[0])
            op += op[0];
        return op;
    }

    // A caret takes the next character literally; at the end of a line it joins the next one.
    bool TakeEscaped(Rope &out) {
        // The caret itself is dropped. If it was the last character, the next line is pulled in
        // and its first character is the one taken literally: "echo a^" followed by "&b" gives
        // "echo a&b". False means that nothing was added, because there was no next line or it was
        // empty.
        ++m_pos;
        if (AtEnd()) {
            if (!Pull())
                return false;
            ++m_pos; // the line break itself
            if (AtEnd())
                return false;
        }
        out.Push(m_text[m_pos++]);
        return true;
    }

    // Ordinary characters go over in one piece: the text from the cursor up to the first of
    // ends at or after from, or to the end.
    void TakeUpTo(Rope &out, const CharSet &ends, size_t from) {
        // Callers whose current character may itself be one of ends pass the position after it;
        // that character then goes over too and the cursor is sure to advance.
        const size_t end = m_text.find_first_of(ends, from);
        const size_t stop = end == Rope::npos ? m_text.size() : end;
        out.Append(m_text, m_pos, stop - m_pos);
        m_pos = stop;
    }

    // Inside quotes, everything up to the closing quote (which goes over too and ends them)
    // or to the line's end.
    void TakeQuoted(Rope &out, bool &quoted) {
        // Carets, operators and parentheses are not among these ends, so between quotes they go
        // over as plain text. If the line ends first, quoted stays true and the caller decides
        // what that means.
        static const CharSet kQuoteEnds("\"\n");
        TakeUpTo(out, kQuoteEnds, m_pos);
        if (Peek() == '"') {
            out.Append(m_text, m_pos++, 1);
            quoted = false;
        }
    }

    std::unique_ptr<Node> ParseSequence(Mode mode) {
        std::unique_ptr<Node> result;
        for (;;) {
            if (mode == Mode::Block) {
                // Blank lines and line breaks before a command of a block are skipped here, so
                // ParseOr is not called on an empty line. The ')' is left for ParseBlock to step
                // over.
                SkipDelimiters();
                if (AtEnd()) {
                    if (!Pull()) {
                        // No more lines while a block is open: the flag makes the callers return
                        // level by level, and ParseLine then drops the tree.
                        m_unclosed = true;
                        return result;
                    }
                    continue;
                }
                if (Peek() == '\n') {
                    ++m_pos;
                    continue;
                }
                if (Peek() == ')')
                    return result;
            }
            result = Chain(NodeKind::Sequence, std::move(result), ParseOr());
            if (m_unclosed)
                return result;
            // A block goes round again to pull its next line. A FOR body returns even inside a
            // block, and the block around it does the pulling.
            if (AtEnd()) {
                if (mode == Mode::Block)
                    continue;
                return result;
            }
            const char c = Peek();
            // This is a single &, since ParseBinary has already taken any &&. Nothing has to
            // follow it.
            if (c == '&') {
                ++m_pos;
            } else if (c == '\n') {
                // The line break stays for the sequence around the FOR command, which steps over
                // it.
                if (mode == Mode::Body)
                    return result;
                ++m_pos;
            } else if (c == ')' && m_depth > 0) {
                return result;
            } else {
                throw Unexpected(NextToken());
            }
        }
    }

    // The binary operators, loosest first: || then && then |. Each side is the next level;
    // an operator with nothing after it is a syntax error.
    std::unique_ptr<Node> ParseOr() { return ParseBinary(0); }

    // Level 3 lies past the table and is a single command. The recursion makes | bind tightest: "a
    // | b && c || d" becomes Or(And(Pipe(a, b), c), d).
    std::unique_ptr<Node> ParseBinary(int level) {
        struct Operator {
            const char *text;
            NodeKind kind;
        };
        static constexpr Operator kOperators[] = {
            {"||", NodeKind::Or}, {"&&", NodeKind::And}, {"|", NodeKind::Pipe}};
        if (level == 3)
            return ParseCommand();
        const Operator &op = kOperators[level];
        auto left = ParseBinary(level + 1);
        while (!m_unclosed && AtOperator(op.text)) {
            m_pos += std::strlen(op.text);
            auto right = ParseBinary(level + 1);
            // A missing right side is excused when the input ran out, since that tree is dropped
            // anyway.
            if (!right && !m_unclosed)
                throw SyntaxError{kIncorrect};
            left = Chain(op.kind, std::move(left), std::move(right));
        }
        return left;
    }

    // A single | is a pipe only when no second one follows.
    bool AtOperator(const char *text) const {
        if (text[1] == '\0')
            return Peek() == text[0] && Peek(1) != text[0];
        return Peek() == text[0] && Peek(1) == text[1];
    }

    // Returns null when there is no command before the end, as for an empty line or a lone @;
    // callers decide whether that is an error.
    std::unique_ptr<Node> ParseCommand() {
        SkipDelimiters();
        bool quiet = false;
        while (Peek() == '@') {
            quiet = true;
            ++m_pos;
            SkipDelimiters();
        }
        if (AtCommandEnd())
            return nullptr;
        const char c = Peek();
        if (c == '&' || c == '|')
            throw Unexpected(OperatorAt());
        // What the command is gets decided by its first characters alone: a '(' further on is
        // plain text. REM and labels are tested before ParseSimple so that their whole line,
        // operators included, is taken as text.
        std::unique_ptr<Node> node;
        if (c == '(')
            node = ParseBlock();
        else if (AtKeyword("for"))
            node = ParseFor();
        else if (AtKeyword("rem", ".:/"))
            node = ParseRestOfLine();
        else if (c == ':')
            node = ParseRestOfLine(); // a label, which this interpreter never jumps to
        else
            node = ParseSimple();
        // The node is null when a FOR set ran out of lines.
        if (node)
            node->quiet = quiet;
        return node;
    }

    std::unique_ptr<Node> ParseRestOfLine() {
        auto node = std::make_unique<Node>();
        // A ')' is not looked for either, so in "(rem x)" it belongs to the remark and the block
        // goes on to the next line.
        const size_t end = m_text.find('\n', m_pos);
        const size_t stop = end == Rope::npos ? m_text.size() : end;
        node->text = m_text.substr(m_pos, stop - m_pos);
        m_pos = stop;
        return node;
    }

    // Blocks and FOR commands nest by recursion; their depth is bounded so that no line can
    // exhaust the stack (a deliberate limit, where cmd.exe has its own).
    struct Nesting {
        explicit Nesting(int &depth) : m_depth(depth) {
            if (++m_depth > kMaxNesting)
                throw SyntaxError{kIncorrect};
        }
        ~Nesting() { --m_depth; }
        // Refers to the parser's m_nesting, not to its m_depth, which counts open blocks only.
        int &m_depth;
    };

    std::unique_ptr<Node> ParseBlock() {
        Nesting nesting(m_nesting);
        ++m_pos;
        // From here on a ')' ends commands. The count drops again only after this block's own ')'
        // is passed, so that in "((a))" the second one closes the outer block.
        ++m_depth;
        auto node = std::make_unique<Node>();
        node->kind = NodeKind::Block;
        node->left = ParseSequence(Mode::Block);
        if (m_unclosed)
            return node;
        ++m_pos; // the closing parenthesis
        --m_depth;
        for (;;) {
            while (IsBlank(Peek()))
                ++m_pos;
            // Redirections may follow the ')', with a handle digit only directly before the
            // operator, as in ") 2>x". The digit is skipped and only the fact of a redirection is
            // kept.
            if (Peek() == '<' || Peek() == '>' ||
                (Peek() >= '0' && Peek() <= '9' && (Peek(1) == '>' || Peek(1) == '<'))) {
                if (Peek() >= '0' && Peek() <= '9')
                    ++m_pos;
                ParseRedirection();
                node->redirected = true;
                continue;
            }
            break;
        }
        // After a block only an operator or the end of the command may come: "(a) b" fails with "b
        // was unexpected at this time."
        if (!AtCommandEnd() && Peek() != '&' && Peek() != '|')
            throw Unexpected(NextToken());
        return node;
    }

    void ParseRedirection() {
        const char first = Peek();
        ++m_pos;
        if (first == '>' && Peek() == '>')
            ++m_pos;
        // In "2>&1" the caller has dealt with the 2; the & and the 1 are taken here and no target
        // is read.
        if (Peek() == '&') {
            ++m_pos;
            if (Peek() >= '0' && Peek() <= '9') {
                ++m_pos;
                return;
            }
        }
        while (IsBlank(Peek()))
            ++m_pos;
        // The target is gathered only to step over it and to see that there is one; it is not
        // stored in the tree.
        Rope target;
        bool quoted = false;
        while (!AtEnd() && Peek() != '\n') {
            const char c = Peek();
            if (quoted) {
                TakeQuoted(target, quoted);
                continue;
            }
            if (IsBlank(c) || IsOperator(c) || (c == ')' && m_depth > 0))
                break;
            if (c == '^') {
                if (!TakeEscaped(target))
                    break;
                continue;
            }
            // The ')' is listed even though it may be plain text here. With no block open the loop
            // comes round with it as the current character, and the search from the next position
            // takes it along.
            static const CharSet kTargetEnds = CharSet::Where([](char t) {
                return IsBlank(t) || IsOperator(t) || t == ')' || t == '^' || t == '"' || t == '\n';
            });
            // For "a b" in quotes this takes the opening quote and the a, stops at the blank, and
            // the next round takes the rest as quoted text.
            quoted = c == '"';
            TakeUpTo(target, kTargetEnds, m_pos + 1);
        }
        if (target.empty())
            throw SyntaxError{kIncorrect};
    }

    std::unique_ptr<Node> ParseSimple() {
        auto node = std::make_unique<Node>();
        Rope &text = node->text;
        bool quoted = false;
        while (!AtEnd()) {
            if (!quoted) {
                // Outside quotes the cursor stands on one of kCommandSpecials after this, or at
                // the end, so the tests below need to tell only those apart.
                TakeUpTo(text, kCommandSpecials, m_pos);
                if (AtEnd())
                    break;
            }
            const char c = Peek();
            if (c == '\n')
                break;
            if (quoted) {
                TakeQuoted(text, quoted);
                continue;
            }
            if (c == '"') {
                quoted = true;
            } else if (c == '^') {
                if (!TakeEscaped(text))
                    break;
                continue;
            } else if (c == '&' || c == '|' || (c == ')' && m_depth > 0)) {
                break;
            } else if (c == '<' || c == '>') {
                // A single digit standing alone before the operator is the handle.
                if (!text.empty() && text.back() >= '0' && text.back() <= '9' &&
                    (text.size() == 1 || IsDelimiter(text[text.size() - 2])))
                    text = text.substr(0, text.size() - 1);
                // The command goes on after the target: "echo a 2>x b" leaves "echo a  b", without
                // the handle. In "echo a2>x" the 2 follows a letter and stays in the text.
                ParseRedirection();
                node->redirected = true;
                continue;
            }
            // Reached only by a quote that opens, or by a ')' with no block open.
            text.Append(m_text, m_pos++, 1);
        }
        return node;
    }

    std::unique_ptr<Node> ParseFor() {
        Nesting nesting(m_nesting);
        m_pos += 3;
        SkipDelimiters();
        if (Peek() == '/') {
            auto node = ParseRestOfLine();
            node->kind = NodeKind::Unsupported;
            // Replaces the text of the line, which has been read only to move the cursor past it.
            node->text = "FOR with switches";
            return node;
        }
        // Here and below, a line that stops too early gets the general message, while a wrong word
        // is named.
        if (Peek() != '%')
            throw AtCommandEnd() ? SyntaxError{kIncorrect} : Unexpected(NextToken());
        ++m_pos;
        if (AtCommandEnd())
            throw SyntaxError{kIncorrect};
        auto node = std::make_unique<Node>();
        node->kind = NodeKind::For;
        // The variable is one character, whichever it is; in "%ij" the j is reported as
        // unexpected.
        node->variable = m_text[m_pos++];
        if (!AtEnd() && !IsDelimiter(Peek()))
            throw Unexpected(NextToken());
        SkipDelimiters();
        if (!AtKeyword("in", "("))
            throw AtCommandEnd() ? SyntaxError{kIncorrect} : Unexpected(NextToken());
        m_pos += 2;
        SkipDelimiters();
        if (Peek() != '(')
            throw AtCommandEnd() ? SyntaxError{kIncorrect} : Unexpected(NextToken());
        ++m_pos;
        // A plain set is cut from the text in one piece. ReadSet does the same job for sets with
        // carets or several lines, and reports operators.
        if (const size_t close = PlainSetEnd(); close != Rope::npos) {
            node->text = m_text.substr(m_pos, close - m_pos);
            m_pos = close + 1;
        } else if (!ReadSet(node->text)) {
            return nullptr;
        }
        SkipDelimiters();
        if (!AtKeyword("do", "("))
            throw AtCommandEnd() ? SyntaxError{kIncorrect} : Unexpected(NextToken());
        m_pos += 2;
        SkipDelimiters();
        // The body has to begin on the line of DO, though a block begun there may run on.
        if (AtCommandEnd())
            throw SyntaxError{kIncorrect};
        // The rest of the line belongs to the body: in "for %i in (a b) do x & y" both x and y are
        // repeated.
        node->left = ParseSequence(Mode::Body);
        // Reached by a body such as a lone @, which is text but no command.
        if (!node->left && !m_unclosed)
            throw SyntaxError{kIncorrect};
        return node;
    }

    // Where the set ends when it is the text up to there as it stands: no caret, no line
    // break and no operator before its ')' (quotes are kept as they are); else npos.
    size_t PlainSetEnd() const {
        static const CharSet kInSet("\n\"^&|<>)"), kInQuotes("\n\"");
        bool quoted = false;
        for (size_t i = m_pos;; ++i) {
            // Inside quotes a ')' is passed over, so in ("a)b" c) the set ends at the last one.
            i = m_text.find_first_of(quoted ? kInQuotes : kInSet, i);
            if (i == Rope::npos || m_text[i] == '\n')
                return Rope::npos;
            const char c = m_text[i];
            if (c == '"')
                quoted = !quoted;
            else if (c == ')')
                return i;
            else
                return Rope::npos; // a caret or an operator
        }
    }

    // The set runs to the first ')' outside quotes; it may go on over following lines.
    bool ReadSet(Rope &set) {
        bool quoted = false;
        for (;;) {
            if (AtEnd()) {
                if (!Pull()) {
                    m_unclosed = true;
                    return false;
                }
                continue;
            }
            const char c = Peek();
            if (c == '\n') {
                // A quote does not reach past its line. The break becomes one space, so "(a" and
                // "b)" on two lines give the set "a b".
                quoted = false;
                set.Append(std::string_view(" "));
                ++m_pos;
                continue;
            }
            if (quoted) {
                TakeQuoted(set, quoted);
                continue;
            }
            if (c == '^') {
                // The result can be ignored: when nothing was taken the cursor is at the end, and
                // the next round pulls a line or gives up.
                TakeEscaped(set);
                continue;
            }
            if (c == ')') {
                ++m_pos;
                return true;
            }
            if (IsOperator(c))
                throw Unexpected(OperatorAt());
            quoted = c == '"';
            TakeUpTo(set, kCommandSpecials, m_pos + 1);
        }
    }

    Rope m_text;
    size_t m_pos = 0;
    const LineSupplier &m_more;
    int m_depth = 0;   // open ( blocks, in which ) ends a command
    int m_nesting = 0; // blocks and FOR commands inside each other
    bool m_unclosed = false;
};

// Wider than need be, as "echo a:b" is refused too; such a line just takes the longer way through
// Parser.
const CharSet kNotPlain("\"^&|()<>@:");
const CharSet kBeforeCommand(" \t,;=\x0b\x0c\xff");

} // namespace

// Most lines are one plain command: no quote, caret, operator, block, label or keyword.
size_t PlainCommandStart(const Rope &line) {
    if (line.find_first_of(kNotPlain) != Rope::npos)
        return Rope::npos;
    const size_t command = line.find_first_not_of(kBeforeCommand);
    if (command == Rope::npos)
        return Rope::npos;
    // A keyword in any case, followed by the end, a delimiter, '.' or '/'.
    auto keyword = [&](std::string_view name) {
        for (size_t i = 0; i < name.size(); ++i)
            if (command + i >= line.size() || (line[command + i] | 0x20) != name[i])
                return false;
        // What follows the name matters: "formats" is a plain command, while "for" alone goes to
        // the parser, which reports it.
        const size_t after = command + name.size();
        return after == line.size() || IsDelimiter(line[after]) || line[after] == '.' ||
               line[after] == '/';
    };
    return keyword("for") || keyword("rem") ? Rope::npos : command;
}

// A result with neither a node nor unclosed set means there is nothing to run. Syntax errors leave
// as a thrown SyntaxError.
ParsedLine ParseLine(Rope first, const LineSupplier &more) {
    ParsedLine result;
    const size_t start = first.find_first_not_of(" \t");
    // A line that starts with ')' while no block is open is skipped whole.
    if (start != Rope::npos && first[start] == ')')
        return result;
    if (const size_t command = PlainCommandStart(first); command != Rope::npos) {
        result.node = std::make_unique<Node>();
        // A line with nothing before its command is moved, not copied; else the delimiters in
        // front are cut off.
        result.node->text = command == 0 ? std::move(first) : first.substr(command);
        return result;
    }
    Parser parser(std::move(first), more);
    auto node = parser.ParseAll();
    if (parser.Unclosed()) {
        result.unclosed = true;
        return result;
    }
    result.node = std::move(node);
    return result;
}

// Writes the tree back as text, not the line as typed: dropped carets, redirections and @ do not
// return, and spacing is regular, so "(a&b)" comes out as "(a & b )".
std::string Rebuild(const Node &node) {
    switch (node.kind) {
    case NodeKind::Command:
    case NodeKind::Unsupported:
        return node.text.Flat();
    case NodeKind::Block:
        return "(" + (node.left ? Rebuild(*node.left) : std::string()) + " )";
    case NodeKind::For:
        return std::string("for %") + node.variable + " in (" + node.text.Flat() + ") do " +
               (node.left ? Rebuild(*node.left) : std::string());
    case NodeKind::Sequence:
    case NodeKind::And:
    case NodeKind::Or:
    case NodeKind::Pipe:
        break;
    }
    const char *separator = node.kind == NodeKind::Sequence ? " & "
                            : node.kind == NodeKind::And    ? " && "
                            : node.kind == NodeKind::Or     ? " || "
                                                            : " | ";
    std::string text;
    for (const auto &operand : node.operands) {
        // Tests the text so far, not the position: an operand that rebuilds to nothing at the
        // front, as in ">x&b", leaves no separator before the next.
        if (!text.empty())
            text += separator;
        text += Rebuild(*operand);
    }
    return text;
}

} // namespace batch
