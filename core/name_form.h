// Name forms such as test.in#, where each '#' stands for a test's index: which index a name
// of a folder gives a form, and which files of the folder follow a form.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_look.h"

namespace core {

/// The index that makes name of form: each '#' one non-empty index, the same at every '#',
/// the rest equal without regard to ASCII case; nothing when name does not follow form.
std::optional<std::string> IndexOf(std::string_view form, std::string_view name);

/// A form's folder part (before its last backslash, empty for the working folder) and its
/// name part.
struct SplitForm {
    std::string folder, leaf;
};
SplitForm SplitOfForm(std::string_view form);

/// The indices of the files of the folder the form names that follow it, in the folder's
/// order; only files count. The folder is read through look, once.
std::vector<std::string> IndicesOfForm(FolderLook &look, std::string_view form);

} // namespace core
