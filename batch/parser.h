// The special-character phase: quotes, carets, &, &&, ||, |, redirection, ( ) blocks and the
// FOR command, turned into a tree of commands.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/rope.h"

namespace batch {

/// A syntax error that ends the batch file; message is cmd's own text without its line end.
struct SyntaxError {
    std::string message;
};

enum class NodeKind { Command, Block, For, Sequence, And, Or, Pipe, Unsupported };

/// One node of a parsed logical line.
struct Node {
    NodeKind kind = NodeKind::Command;
    /// Command: its text with carets used up and quotes kept. For: the set. Unsupported: what.
    Rope text;
    /// Started with '@', so it is not echoed.
    bool quiet = false;
    /// Carries a redirection (which this interpreter refuses).
    bool redirected = false;
    /// For: the loop variable.
    char variable = 0;
    /// For: the body. Block: its content.
    std::unique_ptr<Node> left;
    /// Sequence, And, Or, Pipe: the commands the operator joins, in order (a chain of any
    /// length is one node, so no depth of recursion grows with it).
    std::vector<std::unique_ptr<Node>> operands;
};

/// Supplies the next physical line of the batch file, already through the percent phase;
/// false at the end of the file.
using LineSupplier = std::function<bool(Rope &line)>;

struct ParsedLine {
    std::unique_ptr<Node> node; // null for an empty or an ignored line; a label is a command
                                // of its text, which does nothing
    bool unclosed = false;      // the file ended inside a ( block
};

/// Parses one logical line, pulling further lines for open blocks and trailing carets.
/// Throws SyntaxError.
ParsedLine ParseLine(Rope first, const LineSupplier &more);

/// Where the command of a line that is one plain command begins (no quote, caret, operator,
/// block, label, FOR or REM, which need the whole parse); npos for any other line.
size_t PlainCommandStart(const Rope &line);

/// The command as cmd echoes it when ECHO is on.
std::string Rebuild(const Node &node);

} // namespace batch
