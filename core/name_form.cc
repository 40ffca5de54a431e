// Name forms such as test.in#, where each '#' stands for a test's index.
#include "core/name_form.h"

#include "core/text.h"

namespace core {

std::optional<std::string> IndexOf(std::string_view form, std::string_view name) {
    const size_t hash = form.find('#');
    if (hash == std::string_view::npos)
        return std::nullopt; // a form without '#' names one file for every index
    // The parts between the marks, and how many marks: the index's length follows from the
    // name's.
    std::vector<std::string_view> parts;
    for (size_t begin = 0;;) {
        const size_t end = form.find('#', begin);
        parts.push_back(form.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos)
            break;
        begin = end + 1;
    }
    const size_t marks = parts.size() - 1;
    size_t fixed = 0;
    for (const std::string_view part : parts)
        fixed += part.size();
    if (name.size() <= fixed || (name.size() - fixed) % marks != 0)
        return std::nullopt;
    const size_t length = (name.size() - fixed) / marks;
    std::string_view index;
    size_t at = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!EqualsAsciiFolded(name.substr(at, parts[i].size()), parts[i]))
            return std::nullopt;
        at += parts[i].size();
        if (i == marks)
            break;
        const std::string_view here = name.substr(at, length);
        if (i == 0)
            index = here;
        else if (here != index)
            return std::nullopt;
        at += length;
    }
    return std::string(index);
}

SplitForm SplitOfForm(std::string_view form) {
    const size_t slash = form.rfind('\\');
    if (slash == std::string_view::npos)
        return {{}, std::string(form)};
    return {std::string(form.substr(0, slash)), std::string(form.substr(slash + 1))};
}

std::vector<std::string> IndicesOfForm(FolderLook &look, std::string_view form) {
    const SplitForm split = SplitOfForm(form);
    std::vector<std::string> indices;
    // An index inside the folder part would name a folder a test: not a form of one folder.
    if (split.folder.find('#') != std::string::npos)
        return indices;
    std::string folder;
    if (!split.folder.empty()) {
        const platform::FolderEntry entry = look.Find(split.folder);
        if (entry.state.kind != platform::FileState::Kind::Folder)
            return indices;
        folder = entry.name;
    }
    for (const platform::FolderEntry &entry : look.Read(folder).entries)
        if (entry.state.kind == platform::FileState::Kind::File ||
            entry.state.kind == platform::FileState::Kind::Other)
            if (std::optional<std::string> index = IndexOf(split.leaf, entry.name))
                indices.push_back(std::move(*index));
    return indices;
}

} // namespace core
