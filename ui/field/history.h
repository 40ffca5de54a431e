// The undo history carried between the long edit and a toolkit's own edit when a field
// changes its kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/field/long_edit.h"

namespace ui {

/// One change of an edit's text, in bytes of its UTF-8: removed bytes at at, then inserted
/// put there.
struct TextChange {
    std::size_t at = 0, removed = 0;
    std::string inserted;
};

/// The last change of a long edit's text, with the text it put in.
TextChange LastTextChange(const LongEdit &edit);

/// One replacement in UTF-16 code units: removed units at at give way to inserted.
struct Utf16Change {
    std::size_t at = 0, removed = 0;
    std::string inserted;
};

/// The one replacement that turns a text into another (both UTF-8), whole characters only.
Utf16Change ChangeBetween(std::string_view from, std::string_view to);

/// How a toolkit's edit gets a history it can undo: its text is set to first, then each
/// change, made as the user's one undoable edit, leads to the next state of the history and
/// the last one to the present text.
struct HistoryReplay {
    std::string first;
    std::vector<Utf16Change> changes;
};
HistoryReplay Replay(const std::vector<EditState> &history, std::string_view now);

/// Reads a toolkit edit's history by undoing it step by step and redoing it all again: undo
/// undoes one step and says whether there was one, state reads the edit, redo redoes one
/// step. The states come oldest first.
std::vector<EditState> ReadHistory(const std::function<bool()> &undo,
                                   const std::function<EditState()> &state,
                                   const std::function<void()> &redo);

} // namespace ui
