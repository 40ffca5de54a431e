// Character classes and case rules of the batch language.
#pragma once

#include <string>
#include <string_view>

#include "cmdlang/syntax.h"

namespace batch {

// Where words part, as Velmora's scripts expect it.
using cmd::IsBlank;
using cmd::IsDelimiter;
using cmd::IsOperator;

/// Upper-cases for comparing names as Windows does; UTF-8 letters beyond ASCII too.
std::string FoldCase(std::string_view text);
/// True when the two names are equal without regard to case.
bool EqualsFolded(std::string_view a, std::string_view b);
/// ASCII-only lower case, for command names and keywords.
std::string AsciiLower(std::string_view text);

/// Matches a name against a pattern of * and ? without regard to case; "*.*" matches all.
bool WildcardMatch(std::string_view pattern, std::string_view name);

} // namespace batch
