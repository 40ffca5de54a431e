// The percent phase: %% , %0-%9, %*, %~n, %NAME% and its substring and replace forms.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

/// Looks up a variable by name (without regard to case); nullopt when it is not defined.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The batch parameters of the running script; %0 is the name it was started by.
struct BatchArguments {
    std::vector<std::string> values;
    /// Everything after the name, for %*.
    std::string all;
};

/// Expands a line of a batch file: undefined variables and lone percents vanish.
std::string ExpandBatchLine(std::string_view line, const BatchArguments &args,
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
