// Name forms such as test.in#, where each '#' stands for a test's index.
#include "core/name_form.h"

#include <algorithm>
#include <map>
#include <unordered_set>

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

namespace {

// The folder a form's files lie in, read once; nothing when there is none, or when its folder
// part holds an index, which would give each test a folder: not a form of one folder.
const FolderLook::Folder *FolderOfForm(FolderLook &look, const SplitForm &split) {
    if (split.folder.find('#') != std::string::npos)
        return nullptr;
    if (split.folder.empty())
        return &look.Read("");
    const platform::FolderEntry entry = look.Find(split.folder);
    if (entry.state.kind != platform::FileState::Kind::Folder)
        return nullptr;
    return &look.Read(entry.name);
}

} // namespace

std::vector<std::string> IndicesOfForm(FolderLook &look, std::string_view form) {
    const SplitForm split = SplitOfForm(form);
    std::vector<std::string> indices;
    const FolderLook::Folder *folder = FolderOfForm(look, split);
    if (!folder)
        return indices;
    for (const platform::FolderEntry &entry : folder->entries)
        if (entry.state.kind == platform::FileState::Kind::File ||
            entry.state.kind == platform::FileState::Kind::Other)
            if (std::optional<std::string> index = IndexOf(split.leaf, entry.name))
                indices.push_back(std::move(*index));
    return indices;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            // By value: without leading zeros, the longer run is the larger number.
            std::string_view x = a.substr(i, endA - i), y = b.substr(j, endB - j);
            const std::string_view rawX = x, rawY = y;
            while (x.size() > 1 && x.front() == '0')
                x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0')
                y.remove_prefix(1);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
            if (rawX.size() != rawY.size())
                return rawX.size() < rawY.size();
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

namespace {

// The forms a file name may follow: its last run of digits as the index ("test.in#"), and its
// whole stem before an extension ("#.in"); none for a name with neither.
std::vector<std::string> FormsOf(std::string_view name) {
    std::vector<std::string> forms;
    const size_t lastDigit = name.find_last_of("0123456789");
    if (lastDigit != std::string_view::npos) {
        size_t first = lastDigit;
        while (first > 0 && IsDigit(name[first - 1]))
            --first;
        forms.push_back(std::string(name.substr(0, first)) + "#" +
                        std::string(name.substr(lastDigit + 1)));
    }
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        std::string stem = "#" + std::string(name.substr(dot));
        if (forms.empty() || forms.front() != stem)
            forms.push_back(std::move(stem));
    }
    return forms;
}

// The forms the files of the folder follow, the commonest first, with their counts.
std::string FollowedForms(const FolderLook::Folder &folder, const std::string &prefix) {
    std::map<std::string, std::size_t> counts;
    for (const platform::FolderEntry &entry : folder.entries)
        if (entry.state.kind != platform::FileState::Kind::Folder)
            for (std::string &form : FormsOf(entry.name))
                ++counts[std::move(form)];
    std::vector<std::pair<std::string, std::size_t>> ranked;
    for (auto &[form, count] : counts)
        if (count > 1)
            ranked.emplace_back(form, count);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &x, const auto &y) { return x.second > y.second; });
    constexpr std::size_t kNamed = 4;
    std::string text;
    for (std::size_t i = 0; i < ranked.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + Abbreviated(prefix + ranked[i].first) + " (" +
                Grouped(ranked[i].second) + " files)";
    return text;
}

} // namespace

FolderFill FillFromFolder(platform::Platform &system, const CreateSettings &settings) {
    FolderLook look(system);
    std::vector<std::string> indices = IndicesOfForm(look, settings.TmpInp);
    FolderFill fill;
    if (indices.empty()) {
        const SplitForm split = SplitOfForm(settings.TmpInp);
        fill.message = "No file in the folder follows the Temp Input form " +
                       Abbreviated(settings.TmpInp) + ".";
        const FolderLook::Folder *folder = FolderOfForm(look, split);
        const std::string forms =
            folder ? FollowedForms(*folder, split.folder.empty() ? "" : split.folder + "\\")
                   : std::string();
        if (!forms.empty())
            fill.message += "\nThe folder's files follow these forms: " + forms + ".";
        fill.message += "\nType the form of the input files into Temp Input, with # for the index.";
        return fill;
    }
    // A file that is another index's output file is no index of its own: with the forms # and
    // #.a, the file 01.a is test 01's output.
    const std::unordered_set<std::string> found(indices.begin(), indices.end());
    const SplitForm input = SplitOfForm(settings.TmpInp), output = SplitOfForm(settings.TmpOut);
    std::vector<std::string> kept;
    kept.reserve(indices.size());
    for (std::string &index : indices) {
        if (EqualsAsciiFolded(input.folder, output.folder)) {
            const std::optional<std::string> owner =
                IndexOf(output.leaf, ReplaceAll(input.leaf, "#", index));
            if (owner && *owner != index && found.count(*owner))
                continue;
        }
        kept.push_back(std::move(index));
    }
    std::sort(kept.begin(), kept.end(),
              [](const std::string &a, const std::string &b) { return NaturalLess(a, b); });
    std::string list;
    for (const std::string &index : kept)
        list.append(list.empty() ? "" : ",").append(index);
    fill.list = std::move(list);
    return fill;
}

} // namespace core
