// What a Create will do, read from the folder before anything is written.
#include "core/preview.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/folder_look.h"
#include "core/name_form.h"
#include "core/name_gate.h"
#include "core/run_reading.h"
#include "core/test_list.h"
#include "core/text.h"

namespace core {

namespace {

using Kind = platform::FileState::Kind;

// Why a source the name finds is no file a copy can be made of; nothing when it is a regular
// file (or a link to one), or not there at all (missing).
std::optional<std::string> Unusable(platform::Platform &system, platform::FolderEntry &entry) {
    // Only an entry the listing gave as Other, and that has not been looked at by itself, costs a
    // call to the system. The answer is written back into the caller's entry, so LookAtPart's
    // later test for Kind::File sees what a link leads to, not the link.
    if (entry.state.kind == Kind::Other && !entry.stated) {
        entry.state = system.LookAt(entry.name); // a link, perhaps to a file
        entry.stated = true;
    }
    switch (entry.state.kind) {
    case Kind::File:
        return std::nullopt;
    case Kind::Folder:
        return "a folder";
    case Kind::Other:
        return "not a regular file";
    case Kind::Missing:
        break;
    }
    // A link whose target is gone comes out as Missing but linked. It is reported as unusable, not
    // as missing, because the name does stand in the folder.
    if (entry.state.linked)
        return "a link that leads to no file";
    return std::nullopt;
}

// What a stretch of the tests has on the disk.
struct Part {
    // Tests and files are counted side by side here: both, existing and notChecked count tests,
    // while missing and unusable count source files. A test that lacks its input and its output
    // adds 2 to missing and nothing to both.
    std::size_t both = 0, existing = 0, notChecked = 0, missing = 0, unusable = 0;
    std::size_t inputs = 0, outputs = 0; // tests whose input, output file is there
    std::vector<std::string> listed;     // the first missing files
    std::vector<std::string> unusables;  // the first sources that are no files
    std::vector<std::string> twins;      // the first sources with a name of other case beside
};

// Whether the folder of a form's files (one for all tests) holds names of one form.
bool FormFolderHasTwins(FolderLook &look, const std::string &form) {
    // No folder for the form counts as no twins, which spares LookAtPart the search for a twin of
    // each name.
    const FolderLook::Folder *folder = FolderOfForm(look, SplitOfForm(form));
    return folder && folder->twins;
}

// A stretch of tests' names is made and asked of the memory first, then looked at.
constexpr std::size_t kStretch = 16;

// Fills part for the tests from begin up to, but not including, end. Each batch goes through three
// passes: make the names, prefetch them, look them up. Counts and lists go to the caller's own
// Part, which CreatePreview adds up afterwards.
void LookAtPart(platform::Platform &system, FolderLook &look, const CreateSettings &settings,
                const TestList &list, const bool (&twins)[2], std::size_t begin, std::size_t end,
                Part &part) {
    // Test k of a batch owns the slots 3k, 3k + 1 and 3k + 2, so test 2 has 6, 7 and 8. The
    // strings are reused from batch to batch, and the slots of a test that cannot be checked keep
    // older names; the later passes must therefore ask checkable before they read a slot.
    std::array<std::string, 3 * kStretch> names; // the input's, the output's, the folder's
    std::array<bool, kStretch> checkable{};
    for (std::size_t first = begin; first < end; first += kStretch) {
        // The last batch may be shorter: 40 tests are taken as 16, 16 and 8.
        const std::size_t count = std::min(kStretch, end - first);
        for (std::size_t k = 0; k < count; ++k) {
            const TestGroup &group = list.groups[first + k];
            checkable[k] = list.Checkable(group);
            if (!checkable[k])
                continue;
            // The item at group.first stands for the whole group. With item 7 a form "in#.txt"
            // gives "in7.txt".
            const std::string &item = list.items[group.first];
            names[3 * k] = ReplaceAll(settings.TmpInp, "#", item);
            names[3 * k + 1] = ReplaceAll(settings.TmpOut, "#", item);
            names[3 * k + 2] = list.Folder(group);
        }
        // The stage is the outer loop: stage 0 is asked for all names of the batch before stage 1
        // is asked for the first of them. Turning the loops round would leave no other work
        // between the two stages of a name.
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
            // The two sources only; the folder's name in slot 3k + 2 is looked up after this loop.
            for (std::size_t n = 3 * k; n < 3 * k + 2; ++n) {
                platform::FolderEntry source = look.Find(names[n], false);
                // n - 3k is 0 for the input and 1 for the output, the order in which CreatePreview
                // fills twins. This stands before the check for unusable sources, so a folder with
                // a twin is listed too. Twins are not counted, so the search can stop once five
                // are listed.
                if (twins[n - 3 * k] && source.state.kind != Kind::Missing &&
                    part.twins.size() < kPreviewListed)
                    if (const std::string twin = look.TwinOf(names[n]); !twin.empty())
                        part.twins.push_back(Abbreviated(source.name) + " and " +
                                             Abbreviated(twin));
                // Must come before the test for Kind::File, since Unusable may follow a link and
                // change source.state. What passes it is either a regular file or plainly missing.
                if (const auto why = Unusable(system, source)) {
                    both = false;
                    ++part.unusable;
                    if (part.unusables.size() < kPreviewListed)
                        part.unusables.push_back(Abbreviated(names[n]) + " (" + *why + ")");
                    continue;
                }
                if (source.state.kind == Kind::File) {
                    // Counted whether or not the test's other file is there: CreatePreview needs
                    // to know if a form found any file at all.
                    ++(n == 3 * k ? part.inputs : part.outputs);
                    continue;
                }
                both = false;
                ++part.missing;
                if (part.listed.size() < kPreviewListed)
                    part.listed.push_back(Abbreviated(names[n]));
            }
            part.both += both;
            // Something else that bears the folder's name, such as a file, does not count as an
            // existing Test folder.
            if (look.Find(names[3 * k + 2], false).state.kind == Kind::Folder)
                ++part.existing;
        }
    }
}

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
    // Zero takes the plural: 0 gives "0 have", 1 gives "1 has".
    return Grouped(count) + " " + std::string(count == 1 ? one : many);
}

// The line for a form no file of its folder follows, or nothing.
std::optional<std::string> UnfollowedForm(FolderLook &look, std::string_view field,
                                          const std::string &form) {
    // A form without '#' names the same file for all tests, so there is no pattern that files
    // could follow, and no line is given.
    if (form.find('#') == std::string::npos || !IndicesOfForm(look, form).empty())
        return std::nullopt;
    return "No file in the folder follows the " + std::string(field) + " form " +
           Abbreviated(form) + ".";
}

// A name as the system keeps it: Windows drops the dots and blanks that end a name.
std::string_view AsKept(std::string_view name) {
    // "in1.txt. ." becomes "in1.txt"; a name of nothing but dots and blanks becomes empty. The
    // result views the caller's text, which must outlive it.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    return name;
}

EnvironmentLookup EnvironmentOf(platform::Platform &system) {
    // The lookup keeps a reference to system, so it must not be used after system is gone.
    return [&system](const std::string &name) { return system.Environment(name); };
}

// The first test's item, which the run's reading of the names is shown for.
std::string FirstItem(const TestList &list) {
    // Where the list is not plain or is empty, "1" serves as a sample item.
    return list.plain && !list.items.empty() ? list.items.front() : std::string("1");
}

} // namespace

// Builds the lines in the order they are shown. One FolderLook serves the test list, the form
// folders and the lookups of all stretches, and the per-stretch Parts are summed before a line
// about files is written.
std::string CreatePreview(platform::Platform &system, const CreateSettings &written) {
    // Two versions of the settings are in use: this one for finding files, and the one as written
    // for RewriteNotes, which tells how the run reads the fields as typed.
    const CreateSettings settings = AsLooked(system, written);
    FolderLook look(system);
    const TestList list = ReadTestList(look, settings);
    std::vector<std::string> lines{"Folder: " + system.WorkingFolder()};
    if (!list.plain) {
        lines.push_back("The Test Sequence is more than a list of names: its tests cannot be "
                        "counted before the run.");
        return JoinLines(lines);
    }
    // Groups are counted, not items: items that name the same folder make one test, and the
    // repeats get a line of their own further down.
    const std::size_t tests = list.groups.size();
    if (tests == 0)
        lines.push_back("No tests: the Test Sequence names none.");
    else if (tests == 1)
        lines.push_back("1 test: " + Abbreviated(list.Folder(list.groups.front())) + ".");
    else
        lines.push_back(Grouped(tests) +
                        " tests: " + Abbreviated(list.Folder(list.groups.front())) + " ... " +
                        Abbreviated(list.Folder(list.groups.back())) + ".");
    for (std::string &note : RewriteNotes(written, FirstItem(list), EnvironmentOf(system)))
        lines.push_back(std::move(note));
    // Worked out once, before the tests are spread, and only read by the stretches.
    const bool twins[2] = {FormFolderHasTwins(look, settings.TmpInp),
                           FormFolderHasTwins(look, settings.TmpOut)};
    Part all;
    // Each Part brings five names at most, and the total is cut to five again in the order in
    // which the Parts are merged. The counts go on past that limit, so the lines can still tell
    // how many there are.
    auto gather = [](std::vector<std::string> &into, std::vector<std::string> &from) {
        for (std::string &name : from)
            if (into.size() < kPreviewListed)
                into.push_back(std::move(name));
    };
    for (Part &part : SpreadOver<Part>(tests, [&](std::size_t begin, std::size_t end, Part &part) {
             LookAtPart(system, look, settings, list, twins, begin, end, part);
         })) {
        all.both += part.both;
        all.existing += part.existing;
        all.notChecked += part.notChecked;
        all.missing += part.missing;
        all.unusable += part.unusable;
        all.inputs += part.inputs;
        all.outputs += part.outputs;
        gather(all.listed, part.listed);
        gather(all.unusables, part.unusables);
        gather(all.twins, part.twins);
    }
    // The sentences about files speak of these tests only. With 10 tests of which 3 cannot be
    // checked, 7 are left, and "Each test that can be checked" is the wording used.
    const std::size_t checked = tests - all.notChecked;
    if (checked > 0 && all.missing == 0 && all.unusable == 0) {
        lines.push_back(checked < tests ? "Each test that can be checked has both files."
                        : checked == 1  ? "It has both files."
                                        : "Each has both files.");
    } else if (checked > 0) {
        // With 7 tests checked, 5 of them complete, the line starts "5 have both files". The part
        // about files not found is left out when the incomplete tests lack nothing but usable
        // sources, which the next line explains.
        std::string line = Plural(all.both, "has", "have") + " both files";
        if (all.missing > 0)
            line += "; not found: " + ListedOf(all.listed, all.missing);
        lines.push_back(line + ".");
        if (all.unusable > 0)
            lines.push_back("No copy can be made of " + ListedOf(all.unusables, all.unusable) +
                            ": only regular files are copied.");
    }
    if (!all.twins.empty())
        lines.push_back("Names that differ only in case, which the system may take one for the "
                        "other: " +
                        Joined(all.twins) + ".");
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
    // The form comes under suspicion only when tests were checked and not one input was found. A
    // single hit shows that the form fits the folder, and then the list of missing files says
    // enough.
    if (checked > 0 && all.inputs == 0)
        if (auto line = UnfollowedForm(look, "Temp Input", settings.TmpInp))
            lines.push_back(std::move(*line));
    if (checked > 0 && all.outputs == 0)
        if (auto line = UnfollowedForm(look, "Temp Output", settings.TmpOut))
            lines.push_back(std::move(*line));
    return JoinLines(lines);
}

// Test 1 stands for all tests: both copies' names are worked out as they would come to be in its
// folder and compared by FolderLook::SameName, which decides if the system takes them for one
// file.
std::optional<std::string> LossOfData(platform::Platform &system, const CreateSettings &settings) {
    const std::string input = InputTarget(settings), output = OutputTarget(settings);
    FolderLook look(system);
    // The names as the run makes them in a Test folder: a delimiter ends one, quotes, carets
    // and a trailing percent go, "." and ".." parts resolve.
    constexpr std::string_view kFolder = "Test1\\";
    const RunReading reading = ReadRun(settings, "1", EnvironmentOf(system));
    // The names to compare when the run's line cannot be read through. Neither has the "Test1\" in
    // front then, while both come from the run's reading otherwise, so like is compared with like.
    std::string inputMade(AsKept(input)), outputMade(AsKept(output));
    if (reading.read) {
        inputMade = reading.inputCopy;
        outputMade = reading.outputCopy;
    }
    // An empty name means that the reading found no destination for the input copy, so there is
    // nothing to be overwritten.
    if (inputMade.empty() || !look.SameName(inputMade, outputMade))
        return std::nullopt;
    // "Test1\a.in" gives "a.in". A name that ".." has led out of the Test folder no longer starts
    // with it and is shown whole.
    auto leaf = [&](const std::string &made) {
        return made.compare(0, kFolder.size(), kFolder) == 0 ? made.substr(kFolder.size()) : made;
    };
    // Each copy is named as written where the run keeps the name, as the run reads it where not.
    auto shown = [&](const std::string &written, const std::string &made) {
        return leaf(made) == AsKept(written) ? written : leaf(made);
    };
    std::string text = "Both copies of each test would be named " +
                       Abbreviated(shown(input, inputMade)) +
                       ": in every Test folder the output copy would overwrite the input copy.";
    // Adds a line for each copy whose name the run changes. A dot at the end alone adds none,
    // since AsKept takes it off the written name as well.
    for (const auto &[which, written, made] :
         {std::tuple{"input", &input, &inputMade}, std::tuple{"output", &output, &outputMade}})
        if (leaf(*made) != AsKept(*written))
            text += std::string("\nThe run reads the ") + which + " copy's name " +
                    Abbreviated(*written) + " as " + Abbreviated(leaf(*made)) + ".";
    return text + "\nGive the output copy another extension, or the input copy another name or "
                  "extension.";
}

std::optional<std::string> CommandRefusal(const CreateSettings &settings) {
    const std::optional<CommandMark> mark = CommandInFields(settings);
    if (!mark)
        return std::nullopt;
    // Operators and parentheses come as one character, a line break as words, so the length tells
    // them apart. Quotes hide an operator from the run but do not keep a line from ending, hence
    // the shorter advice.
    const bool lineBreak = mark->mark.size() > 1;
    return "The " + mark->field + " field holds \"" + mark->mark + "\" in " +
           ShownName(mark->text) + ", " + mark->reading +
           ".\nNothing has been written. Take it out of the field" +
           (lineBreak ? "." : ", or put the name in double quotes.");
}

std::optional<std::string> LinksThatStay(platform::Platform &system,
                                         const CreateSettings &settings) {
    // Where copying replaces a link there is nothing to write through, and the folder need not be
    // read.
    if (system.CopyReplacesLinks())
        return std::nullopt;
    FolderLook look(system);
    const TestList list = ReadTestList(look, settings);
    if (!list.plain)
        return std::nullopt;
    // count goes on after the names have stopped at five.
    struct Found {
        std::size_t count = 0;
        std::vector<std::string> names;
    };
    Found all;
    for (Found &part : SpreadOver<Found>(list.groups.size(), [&](std::size_t begin, std::size_t end,
                                                                 Found &part) {
             for (std::size_t i = begin; i < end; ++i) {
                 const platform::FolderEntry folder = look.Find(list.Folder(list.groups[i]), false);
                 // A Test folder that is not there yet cannot hold a link.
                 if (folder.state.kind != Kind::Folder)
                     continue;
                 // Both copies are asked about, so one folder can add 2 to the count.
                 for (const std::string *target : {&list.inputTarget, &list.outputTarget})
                     if (const std::string name = folder.name + "\\" + *target;
                         system.LinkStays(name)) {
                         ++part.count;
                         if (part.names.size() < kPreviewListed)
                             part.names.push_back(Abbreviated(name));
                     }
             }
         })) {
        all.count += part.count;
        for (std::string &name : part.names)
            if (all.names.size() < kPreviewListed)
                all.names.push_back(std::move(name));
    }
    if (all.count == 0)
        return std::nullopt;
    const std::string names = ListedOf(all.names, all.count);
    return std::string(all.count == 1 ? "A copy's name leads to another file: "
                                      : "Copies' names lead to other files: ") +
           names + ".\nThe run would write through " + (all.count == 1 ? "it" : "them") +
           " into the file outside the Test folder, and this system cannot take a link of this "
           "kind away without deleting what it leads to. Nothing has been written or deleted.\n"
           "Move or delete " +
           (all.count == 1 ? "it" : "them") + " yourself, then Create again.";
}

// The order matters: CommandRefusal needs nothing but the fields, and it rules out the operators
// at which ReadRun, used by LossOfData, would give up. LinksThatStay goes last, as it looks into
// the tests' folders one by one.
std::optional<std::string> RefusedCreate(platform::Platform &system,
                                         const CreateSettings &settings) {
    if (auto refusal = CommandRefusal(settings))
        return refusal;
    if (auto refusal = LossOfData(system, settings))
        return refusal;
    return LinksThatStay(system, settings);
}

} // namespace core
