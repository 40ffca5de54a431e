// What a Create will do, read from the folder before anything is written.
#include "core/preview.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "core/folder_look.h"
#include "core/name_form.h"
#include "core/test_list.h"
#include "core/text.h"

namespace core {

namespace {

using Kind = platform::FileState::Kind;

bool There(const platform::FolderEntry &entry) {
    return entry.state.kind == Kind::File || entry.state.kind == Kind::Other;
}

// What a stretch of the tests has on the disk.
struct Part {
    std::size_t both = 0, existing = 0, notChecked = 0, missing = 0;
    std::size_t inputs = 0, outputs = 0; // tests whose input, output file is there
    std::vector<std::string> listed;     // the first missing files
};

// A stretch of tests' names is made and asked of the memory first, then looked at.
constexpr std::size_t kStretch = 16;

void LookAtPart(FolderLook &look, const CreateSettings &settings, const TestList &list,
                std::size_t begin, std::size_t end, Part &part) {
    std::array<std::string, 3 * kStretch> names; // the input's, the output's, the folder's
    std::array<bool, kStretch> checkable{};
    for (std::size_t first = begin; first < end; first += kStretch) {
        const std::size_t count = std::min(kStretch, end - first);
        for (std::size_t k = 0; k < count; ++k) {
            const TestGroup &group = list.groups[first + k];
            checkable[k] = list.Checkable(group);
            if (!checkable[k])
                continue;
            const std::string &item = list.items[group.first];
            names[3 * k] = ReplaceAll(settings.TmpInp, "#", item);
            names[3 * k + 1] = ReplaceAll(settings.TmpOut, "#", item);
            names[3 * k + 2] = list.Folder(group);
        }
        for (const int stage : {0, 1})
            for (std::size_t k = 0; k < count; ++k)
                if (checkable[k])
                    for (std::size_t n = 3 * k; n < 3 * k + 3; ++n)
                        look.Prefetch(names[n], stage);
        for (std::size_t k = 0; k < count; ++k) {
            if (!checkable[k]) {
                ++part.notChecked;
                continue;
            }
            bool both = true;
            for (std::size_t n = 3 * k; n < 3 * k + 2; ++n) {
                if (There(look.Find(names[n], false))) {
                    ++(n == 3 * k ? part.inputs : part.outputs);
                    continue;
                }
                both = false;
                ++part.missing;
                if (part.listed.size() < kPreviewListed)
                    part.listed.push_back(Abbreviated(names[n]));
            }
            part.both += both;
            if (look.Find(names[3 * k + 2], false).state.kind == Kind::Folder)
                ++part.existing;
        }
    }
}

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
    return Grouped(count) + " " + std::string(count == 1 ? one : many);
}

// The line for a form no file of its folder follows, or nothing.
std::optional<std::string> UnfollowedForm(FolderLook &look, std::string_view field,
                                          const std::string &form) {
    if (form.find('#') == std::string::npos || !IndicesOfForm(look, form).empty())
        return std::nullopt;
    return "No file in the folder follows the " + std::string(field) + " form " +
           Abbreviated(form) + ".";
}

// A name as the system keeps it: Windows drops the dots and blanks that end a name.
std::string_view AsKept(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    return name;
}

} // namespace

std::string CreatePreview(platform::Platform &system, const CreateSettings &settings) {
    FolderLook look(system);
    const TestList list = ReadTestList(look, settings);
    std::vector<std::string> lines{"Folder: " + system.WorkingFolder()};
    if (!list.plain) {
        lines.push_back("The Test Sequence is more than a list of names: its tests cannot be "
                        "counted before the run.");
        return JoinLines(lines);
    }
    const std::size_t tests = list.groups.size();
    if (tests == 0)
        lines.push_back("No tests: the Test Sequence names none.");
    else if (tests == 1)
        lines.push_back("1 test: " + Abbreviated(list.Folder(list.groups.front())) + ".");
    else
        lines.push_back(Grouped(tests) +
                        " tests: " + Abbreviated(list.Folder(list.groups.front())) + " ... " +
                        Abbreviated(list.Folder(list.groups.back())) + ".");
    Part all;
    for (Part &part : SpreadOver<Part>(tests, [&](std::size_t begin, std::size_t end, Part &part) {
             LookAtPart(look, settings, list, begin, end, part);
         })) {
        all.both += part.both;
        all.existing += part.existing;
        all.notChecked += part.notChecked;
        all.missing += part.missing;
        all.inputs += part.inputs;
        all.outputs += part.outputs;
        for (std::string &name : part.listed)
            if (all.listed.size() < kPreviewListed)
                all.listed.push_back(std::move(name));
    }
    const std::size_t checked = tests - all.notChecked;
    if (checked > 0 && all.missing == 0) {
        lines.push_back(checked < tests ? "Each test that can be checked has both files."
                        : checked == 1  ? "It has both files."
                                        : "Each has both files.");
    } else if (checked > 0) {
        std::string line = Plural(all.both, "has", "have") + " both files; not found: ";
        for (std::size_t i = 0; i < all.listed.size(); ++i)
            line += (i ? ", " : "") + all.listed[i];
        if (all.missing > all.listed.size())
            line += ", and " + Grouped(all.missing - all.listed.size()) + " more";
        lines.push_back(line + ".");
    }
    if (all.existing > 0)
        lines.push_back(all.existing == 1
                            ? "1 Test folder exists already: its copies will be replaced."
                            : Grouped(all.existing) +
                                  " Test folders exist already: their copies will be replaced.");
    if (list.repeats > 0)
        lines.push_back(
            Plural(list.repeats, "item names a folder", "items name a folder") +
            " that an earlier item names (" + Abbreviated(list.FirstRepeat()) +
            (list.repeats == 1 ? "" : ", ...") +
            "): the folder is made once and holds the copies of the last item that names it.");
    if (all.notChecked > 0)
        lines.push_back(Plural(all.notChecked, "test cannot be checked: its names hold",
                               "tests cannot be checked: their names hold") +
                        " a pattern or characters the interpreter rewrites.");
    if (checked > 0 && all.inputs == 0)
        if (auto line = UnfollowedForm(look, "Temp Input", settings.TmpInp))
            lines.push_back(std::move(*line));
    if (checked > 0 && all.outputs == 0)
        if (auto line = UnfollowedForm(look, "Temp Output", settings.TmpOut))
            lines.push_back(std::move(*line));
    return JoinLines(lines);
}

std::optional<std::string> LossOfData(platform::Platform &system, const CreateSettings &settings) {
    const std::string input = InputTarget(settings), output = OutputTarget(settings);
    FolderLook look(system);
    if (!look.SameName(AsKept(input), AsKept(output)))
        return std::nullopt;
    return "Both copies of each test would be named " + Abbreviated(input) +
           ": in every Test folder the output copy would overwrite the input copy.\n"
           "Give the output copy another extension, or the input copy another name or "
           "extension.";
}

} // namespace core
