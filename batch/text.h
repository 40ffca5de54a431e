// Character classes and case rules of the batch language.
#pragma once

#include <string>
#include <string_view>

#include "cmdlang/names.h"
#include "cmdlang/syntax.h"

namespace batch {

// Where words part, as Velmora's scripts expect it.
using cmd::IsBlank;
using cmd::IsDelimiter;
using cmd::IsOperator;

using cmd::EqualsFolded;
using cmd::FoldCase;
/// ASCII-only lower case, for command names and keywords.
std::string AsciiLower(std::string_view text);

/// Matches a name against a pattern of * and ? without regard to case; "*.*" matches all.
bool WildcardMatch(std::string_view pattern, std::string_view name);

} // namespace batch
