// The builtin commands: MD, COPY, DEL, ECHO, CLS, REM and CALL.
#pragma once

#include <string_view>

namespace batch {

class Interpreter;
class Rope;

/// A builtin gets the text after its name, starting with the character that ended the name.
using Builtin = void (*)(Interpreter &shell, Rope rest);

/// The builtin of that name (any case), or null.
Builtin FindBuiltin(std::string_view name);

} // namespace batch
