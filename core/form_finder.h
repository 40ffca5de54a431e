// The name forms a folder's tests follow, found from its names alone: the forms each file may
// follow (its last run of digits as the index, its stem before its extension, its whole name),
// counted over the working folder and the sub-folders a form can name, and paired into the
// input files' form and the output files' that share the most indices.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/folder_look.h"

namespace core {

/// A form two or more files of one folder follow, as a field writes it ("input\input#.txt").
struct FoundForm {
    std::string form;
    std::size_t files = 0;
    bool input = false; ///< its files read as inputs (".in", "input") rather than outputs
};

/// The input files' form and the output files' form, and how many indices they share.
struct FormPair {
    std::string input, output;
    std::size_t shared = 0;
};

struct FormsFound {
    /// Every form two or more files follow: the inputs' first, each kind by its count.
    std::vector<FoundForm> forms;
    /// The pair of forms that share the most indices, when any two share one.
    std::optional<FormPair> best;
    /// A pair of forms of other files that share indices too (samples beside the tests).
    std::optional<FormPair> other;
};

/// Reads the working folder and its sub-folders (not the Test folders a Create made) once each
/// through look, and finds the forms their files follow. Forms whose fixed text the run would
/// read otherwise than it stands are left out.
FormsFound FindForms(FolderLook &look);

/// How much a form's words say its files are inputs (positive) or outputs (negative): "in",
/// "input", "dat" against "out", "ans", "a", "sol", "res", "true", ...
int InputLikeness(std::string_view form);

} // namespace core
