// The percent phase: %% , %0-%9, %*, %~n, %NAME% and its substring and replace forms.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/rope.h"
#include "cmdlang/syntax.h"

namespace batch {

/// Looks up a variable by name (without regard to case); nullopt when it is not defined.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The batch parameters of the running script; %0 is the name it was started by, %1 on the
/// words of the text after it, which is held once.
class BatchArguments {
public:
    BatchArguments() = default;
    /// all: everything after the name; its words are %1, %2, ... (delimiters separate, quotes
    /// group and stay). The words of a long CALL line stay pieces of the texts it was made of.
    BatchArguments(std::string name, Rope all);
    /// %0.
    const std::string &Name() const { return m_name; }
    /// %n (%0 too), empty past the last word; %* for n = npos.
    Rope Value(size_t n) const;
    /// Appends Value(n) to out.
    void AppendTo(Rope &out, size_t n) const;

private:
    std::string m_name;
    Rope m_all;
    std::vector<std::pair<size_t, size_t>>
        m_words; // where each word is in the text, and its length
};

/// Expands a line of a batch file: undefined variables and lone percents vanish. A long
/// result holds pieces of line, which must outlive it, of the arguments' texts and of the
/// values it made.
Rope ExpandBatchLine(std::string_view line, const BatchArguments &args,
                     const VariableLookup &lookup);

/// Expands a command line given with /C: parameters, undefined variables and lone percents
/// stay as typed.
std::string ExpandCommandLine(std::string_view line, const VariableLookup &lookup);

/// Applies the ~ modifiers (f d p n x, and plain ~ for removing quotes) to a parameter value.
std::string ApplyTildeModifiers(std::string_view modifiers, std::string_view value,
                                const std::string &workingFolder);

using cmd::IsTildeModifier;

} // namespace batch
