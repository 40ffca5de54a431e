// The percent phase: %% , %0-%9, %*, %~n, %NAME% and its substring and replace forms.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/rope.h"

namespace batch {

/// Looks up a variable by name (without regard to case); nullopt when it is not defined.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The batch parameters of the running script; %0 is the name it was started by, %1 on the
/// words of the text after it, which is held once.
class BatchArguments {
public:
    BatchArguments() = default;
    /// all: everything after the name; its words are %1, %2, ... (delimiters separate, quotes
    /// group and stay).
    BatchArguments(std::string name, std::string all);
    /// The same over a rope: the words of a long CALL line stay pieces of the texts the line
    /// was made of.
    BatchArguments(std::string name, Rope all);
    /// Held as a rope: Value and All are then %0's alone, and the words are had as pieces.
    bool IsRope() const { return m_isRope; }
    /// %n; empty past the last word.
    std::string_view Value(size_t n) const;
    /// Everything after the name, for %*.
    std::string_view All() const { return m_all; }
    /// %n (or %* for n = npos) as pieces, of either form.
    Rope Pieces(size_t n) const;
    /// %n in one string, of either form.
    std::string Flat(size_t n) const;

private:
    std::string m_name, m_all;
    Rope m_rope;
    bool m_isRope = false;
    std::vector<std::pair<size_t, size_t>>
        m_words; // where each word is in the text, and its length
};

/// Expands a line of a batch file: undefined variables and lone percents vanish.
std::string ExpandBatchLine(std::string_view line, const BatchArguments &args,
                            const VariableLookup &lookup);
/// The same as pieces of line (which must outlive the rope), of the arguments' texts and of
/// the values it made.
Rope ExpandBatchLineToRope(std::string_view line, const BatchArguments &args,
                           const VariableLookup &lookup);

/// Expands a command line given with /C: parameters, undefined variables and lone percents
/// stay as typed.
std::string ExpandCommandLine(std::string_view line, const VariableLookup &lookup);

/// Applies the ~ modifiers (f d p n x, and plain ~ for removing quotes) to a parameter value.
std::string ApplyTildeModifiers(std::string_view modifiers, std::string_view value,
                                const std::string &workingFolder);

/// True when c is one of the ~ modifier letters this interpreter knows.
bool IsTildeModifier(char c);

} // namespace batch
