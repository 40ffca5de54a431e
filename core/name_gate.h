// What of a folder's names may reach the scripts: an index that Fill from Folder puts into the
// Test Sequence must come back from the run as exactly that one item, naming a folder of its
// own inside the working folder.
#pragma once

#include <string>
#include <string_view>

namespace core {

/// Why the run would read an index as more or other than itself.
enum class IndexFault {
    None,
    Command,   ///< an operator or a parenthesis: another command, or the end of the list
    Control,   ///< a control character, a line break among them
    Separator, ///< a blank, comma, semicolon, '=' or other delimiter: several items; a '+',
               ///< which joins COPY's sources
    Rewritten, ///< a quote, caret, percent or '!': read, not kept
    Pattern,   ///< '*' or '?': the loop would take it for the files it matches
    Path,      ///< a path separator, a drive's ':' or a trailing dot: another folder
    NotText,   ///< bytes that are no UTF-8: the field cannot hold them
};

/// The first reason the run would not read the index as exactly itself, or None.
IndexFault IndexFaultOf(std::string_view index);

/// The first reason the run would not read a form's fixed text (its parts beside the '#') as it
/// stands, or None: the characters IndexFaultOf refuses, where a trailing dot is no fault.
IndexFault FixedTextFaultOf(std::string_view text);

/// True when the text is well-formed UTF-8.
bool ValidUtf8(std::string_view text);

/// A name as a message shows it: control characters and bytes that are no UTF-8 as \xNN, and a
/// long one abbreviated.
std::string ShownName(std::string_view name);

} // namespace core
