// Name forms such as test.in#, where each '#' stands for a test's index: which index a name
// of a folder gives a form, and which files of the folder follow a form.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_look.h"
#include "core/scripts.h"
#include "platform/platform.h"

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

/// The folder a form's files lie in, read once through look; nothing when there is none, or
/// when its folder part holds an index, which would give each test a folder: not a form of one
/// folder.
const FolderLook::Folder *FolderOfForm(FolderLook &look, const SplitForm &split);

/// The indices of the files of the folder the form names that follow it, in the folder's
/// order; only files count. The folder is read through look, once.
std::vector<std::string> IndicesOfForm(FolderLook &look, std::string_view form);

/// True when index a goes before index b in natural order: runs of digits by their value (of
/// equal values, the index that ends there first, then the shorter run), the rest by its text:
/// 1, 01, 01a, 02, 2a, 10.
bool NaturalLess(std::string_view a, std::string_view b);

/// The forms Fill from Folder found when none of the folder's files follow Temp Input's form,
/// and what it would fill with them, for the question that offers them.
struct FoundFill {
    std::string tmpInp, tmpOut; ///< the input files' form and the output files'
    std::string list;           ///< the Test Sequence with those forms
    std::string note;           ///< what the fill with them leaves out, as FolderFill::note
    std::string question;       ///< "Use the forms #.in and #.ans?"
    std::string detail;         ///< "63 tests: C1-1 ... C5-15.", and another pair found
};

/// What Fill from Folder puts into the Test Sequence, or why it puts nothing.
struct FolderFill {
    /// The indices of the files that Temp Input's form names, comma-separated in natural
    /// order, each as the file names it; nothing when no file follows the form.
    std::optional<std::string> list;
    /// When no file follows the form: says so, names it, and names the forms the folder's
    /// files do follow, with their counts.
    std::string message;
    /// With a list: the files that follow a form but were left out, and why; output files
    /// whose input is missing. Empty when there are none.
    std::string note;
    /// Without a list: the forms the folder's tests follow, when any are found; message then
    /// says what the user sees when they are not taken.
    std::optional<FoundFill> found;
};

/// Reads the folder that Temp Input's form names, once, for the files it matches. Only an
/// index the run reads as exactly itself is taken (core/name_gate.h), one for each folder the
/// system tells apart; a file that Temp Output's form names for another index found is not an
/// index of its own; where the form's '#' can take a whole name ("#", "#.txt"), an index
/// whose output file is missing is taken only in the shape the tests with both files share.
/// When no file follows Temp Input's form, the forms the folder's tests follow are found
/// (core/form_finder.h) and offered, with the fill they give.
FolderFill FillFromFolder(platform::Platform &system, const CreateSettings &settings);

} // namespace core
