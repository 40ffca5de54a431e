// Name forms such as test.in#, where each '#' stands for a test's index.
#include "core/name_form.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/form_finder.h"
#include "core/hash_set.h"
#include "core/name_gate.h"
#include "core/run_reading.h"
#include "core/test_list.h"
#include "core/text.h"

namespace core {

std::optional<std::string> IndexOf(std::string_view form, std::string_view name) {
    const size_t hash = form.find('#');
    if (hash == std::string_view::npos)
        return std::nullopt; // a form without '#' names one file for every index
    if (form.find('#', hash + 1) == std::string_view::npos) {
        // One mark, as nearly every form has: the index is what the fixed texts leave.
        const std::string_view prefix = form.substr(0, hash), suffix = form.substr(hash + 1);
        if (name.size() <= prefix.size() + suffix.size() ||
            !EqualsAsciiFolded(name.substr(0, prefix.size()), prefix) ||
            !EqualsAsciiFolded(name.substr(name.size() - suffix.size()), suffix))
            return std::nullopt;
        return std::string(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    }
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

namespace {} // namespace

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

namespace {} // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
            size_t endA = i, endB = j;
            while (endA < a.size() && IsAsciiDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsAsciiDigit(b[endB]))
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
            // Of equal numbers, the index that ends there goes first (02 before 2a), then the
            // shorter run (1 before 01).
            const bool endsA = endA == a.size(), endsB = endB == b.size();
            if (endsA != endsB)
                return endsA;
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

// A file that follows a form, and the index it gives.
struct Candidate {
    std::string index;
    const std::string *leaf;   // the file's name as its folder holds it
    std::uint64_t hash = 0;    // the index's, folded as the system compares names
    const std::string *folder; // the form's folder part, with its backslash; empty for none

    std::string Name() const { return *folder + *leaf; }
};

// Why files were left out, each reason with the files it holds, in the order said.
class LeftOut {
public:
    enum Reason { kCommand, kPath, kNotText, kNotFile, kTwin, kShape, kReasons };
    void Add(Reason reason, std::string name) { m_names[reason].push_back(std::move(name)); }
    /// The lines of the box.
    std::string Text(const std::vector<std::string> &orphans) const {
        static constexpr const char *kWhy[kReasons][2] = {
            {"its name holds characters the run reads as commands or separators",
             "their names hold characters the run reads as commands or separators"},
            {"its name would make a folder other than its own Test folder",
             "their names would make folders other than their own Test folders"},
            {"its name is not text the Test Sequence can hold",
             "their names are not text the Test Sequence can hold"},
            {"it is not a regular file", "they are not regular files"},
            {"it names the same test folder as another file, as the system compares names",
             "they name the same test folders as other files, as the system compares names"},
            {"it has no output file and is not named as the tests are",
             "they have no output file and are not named as the tests are"},
        };
        std::vector<std::string> lines;
        for (int reason = 0; reason < kReasons; ++reason) {
            const std::vector<std::string> &names = m_names[reason];
            if (names.empty())
                continue;
            const bool one = names.size() == 1;
            lines.push_back(Grouped(names.size()) + (one ? " file was" : " files were") +
                            " left out: " + kWhy[reason][one ? 0 : 1] + ": " + Listed(names) + ".");
        }
        if (!orphans.empty())
            lines.push_back(Grouped(orphans.size()) +
                            (orphans.size() == 1 ? " output file has no input file: "
                                                 : " output files have no input file: ") +
                            Listed(orphans) + ".");
        return JoinLines(lines);
    }

private:
    static std::string Listed(std::vector<std::string> names) {
        constexpr std::size_t kListed = 5;
        std::sort(names.begin(), names.end(),
                  [](const std::string &a, const std::string &b) { return NaturalLess(a, b); });
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < names.size() && i < kListed; ++i)
            shown.push_back(ShownName(names[i]));
        return ListedOf(shown, names.size());
    }
    std::vector<std::string> m_names[kReasons];
};

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// The files of the folder that follow the form's name part: the regular ones as candidates,
// the others (a FIFO, a device, a link that leads nowhere or to a folder) left out. Folders
// are no test's files and are passed over.
std::vector<Candidate> FilesOfForm(platform::Platform &system, FolderLook &look,
                                   const FolderLook::Folder &folder, const SplitForm &split,
                                   const std::string &prefix, LeftOut *leftOut) {
    std::vector<Candidate> files;
    files.reserve(folder.entries.size() / 2 + 16); // one of two files, in most sets
    for (const platform::FolderEntry &entry : folder.entries) {
        if (entry.state.kind == platform::FileState::Kind::Folder)
            continue;
        std::optional<std::string> index = IndexOf(split.leaf, entry.name);
        if (!index)
            continue;
        platform::FileState::Kind kind = entry.state.kind;
        if (kind == platform::FileState::Kind::Other && !entry.stated)
            kind = system.LookAt(prefix + entry.name).kind; // a link, perhaps to a file
        if (kind != platform::FileState::Kind::File) {
            if (leftOut && kind != platform::FileState::Kind::Folder)
                leftOut->Add(LeftOut::kNotFile, prefix + entry.name);
            continue;
        }
        const std::uint64_t hash = look.FoldedHash(*index);
        files.push_back({std::move(*index), &entry.name, hash, &prefix});
    }
    return files;
}

// Sorts the files by their indices in natural order. Where every index is a number of up to 18
// digits, as in most sets, natural order is the order of the numbers and then of their lengths
// (1 before 01), which a sort by that key gives without reading the texts again.
void SortNaturally(std::vector<Candidate> &files) {
    const bool numbers = std::all_of(files.begin(), files.end(), [](const Candidate &file) {
        return file.index.size() <= 18 && AllDigits(file.index);
    });
    if (!numbers) {
        std::sort(files.begin(), files.end(), [](const Candidate &a, const Candidate &b) {
            return NaturalLess(a.index, b.index);
        });
        return;
    }
    std::vector<std::pair<std::pair<std::uint64_t, std::size_t>, std::size_t>> keys(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::uint64_t value = 0;
        for (const char c : files[i].index)
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        keys[i] = {{value, files[i].index.size()}, i};
    }
    std::sort(keys.begin(), keys.end());
    std::vector<Candidate> sorted;
    sorted.reserve(files.size());
    for (const auto &key : keys)
        sorted.push_back(std::move(files[key.second]));
    files = std::move(sorted);
}

// The reason the gate gives an index, as the box groups them.
std::optional<LeftOut::Reason> GateReason(std::string_view index, const CreateSettings &settings) {
    switch (IndexFaultOf(index)) {
    case IndexFault::None:
        break;
    case IndexFault::Path:
        return LeftOut::kPath;
    case IndexFault::NotText:
        return LeftOut::kNotText;
    default:
        return LeftOut::kCommand;
    }
    // The names the index makes must find the files: a device name (CON.in) would not.
    for (const std::string *form : {&settings.TmpInp, &settings.TmpOut})
        if (form->find('#') != std::string::npos && !PlainFolderName(ReplaceAll(*form, "#", index)))
            return LeftOut::kPath;
    return std::nullopt;
}

// Fill from Folder with the settings' forms; nothing, and no message, when no file follows
// Temp Input's form.
FolderFill FillWithForms(platform::Platform &system, FolderLook &look,
                         const CreateSettings &settings) {
    const SplitForm input = SplitOfForm(settings.TmpInp), output = SplitOfForm(settings.TmpOut);
    const std::string inputPrefix = input.folder.empty() ? "" : input.folder + "\\";
    const std::string outputPrefix = output.folder.empty() ? "" : output.folder + "\\";
    FolderFill fill;
    const FolderLook::Folder *inputFolder =
        input.leaf.find('#') == std::string::npos ? nullptr : FolderOfForm(look, input);
    LeftOut leftOut;
    std::vector<Candidate> candidates =
        inputFolder ? FilesOfForm(system, look, *inputFolder, input, inputPrefix, &leftOut)
                    : std::vector<Candidate>();
    if (candidates.empty())
        return fill;
    // The output form's files, by index as the system compares names.
    const FolderLook::Folder *outputFolder =
        output.leaf.find('#') == std::string::npos ? nullptr : FolderOfForm(look, output);
    const std::vector<Candidate> outputs =
        outputFolder ? FilesOfForm(system, look, *outputFolder, output, outputPrefix, nullptr)
                     : std::vector<Candidate>();
    HashSet outputIndices(outputs.size()), inputIndices(candidates.size());
    for (const Candidate &file : outputs)
        outputIndices.Insert(file.hash);
    for (const Candidate &file : candidates)
        inputIndices.Insert(file.hash);
    auto hasOutput = [&](const Candidate &file) { return outputIndices.Contains(file.hash); };

    // A file that is another index's output file is no index of its own: with the forms # and
    // #.a, the file 01.a is test 01's output.
    std::vector<Candidate> kept;
    kept.reserve(candidates.size());
    const bool sameFolder = EqualsAsciiFolded(input.folder, output.folder);
    for (Candidate &file : candidates) {
        if (sameFolder) {
            const std::optional<std::string> owner = IndexOf(output.leaf, *file.leaf);
            if (owner && *owner != file.index && inputIndices.Contains(look.FoldedHash(*owner)))
                continue;
        }
        if (const auto reason = GateReason(file.index, settings)) {
            leftOut.Add(*reason, file.Name());
            continue;
        }
        kept.push_back(std::move(file));
    }

    // The output files whose input is missing, which the list cannot name.
    std::vector<std::string> orphans;
    for (const Candidate &file : outputs)
        if (!inputIndices.Contains(file.hash))
            orphans.push_back(file.Name());
    std::sort(orphans.begin(), orphans.end(),
              [](const std::string &a, const std::string &b) { return NaturalLess(a, b); });
    std::vector<std::string> orphanNames = orphans;
    std::sort(orphanNames.begin(), orphanNames.end());

    // Where '#' can take a whole name, a file without its output file is a test only in the
    // shape of the tests that have both (all digits, no extension); without any such test,
    // in the shape most files have.
    if (!input.leaf.empty() && input.leaf.front() == '#') {
        std::size_t paired = 0, digits = 0, plain = 0, pairedDigits = 0, pairedPlain = 0;
        for (const Candidate &file : kept) {
            const bool d = AllDigits(file.index), p = file.index.find('.') == std::string::npos;
            digits += d;
            plain += p;
            if (hasOutput(file)) {
                ++paired;
                pairedDigits += d;
                pairedPlain += p;
            }
        }
        const bool wantDigits = paired ? pairedDigits == paired : 2 * digits > kept.size();
        const bool wantPlain = paired ? pairedPlain == paired : 2 * plain > kept.size();
        std::vector<Candidate> shaped;
        shaped.reserve(kept.size());
        for (Candidate &file : kept) {
            if (!hasOutput(file) && ((wantDigits && !AllDigits(file.index)) ||
                                     (wantPlain && file.index.find('.') != std::string::npos))) {
                // An output file without its input is said once, as that.
                if (!std::binary_search(orphanNames.begin(), orphanNames.end(), file.Name()))
                    leftOut.Add(LeftOut::kShape, file.Name());
                continue;
            }
            shaped.push_back(std::move(file));
        }
        kept = std::move(shaped);
    }

    SortNaturally(kept);
    // One index for each folder the system tells apart: of files whose indices name one
    // folder, the one whose name the form writes as it stands (the run finds that one), or
    // else the first.
    std::vector<Candidate> tests;
    tests.reserve(kept.size());
    {
        // "Test" and the index is one folder for all indices that are one name to the system:
        // those of one folded hash, which most sets have none of, are looked at again.
        HashSet seen(kept.size());
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> groups;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (!seen.Insert(kept[i].hash))
                groups[kept[i].hash];
        if (!groups.empty())
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (const auto group = groups.find(kept[i].hash); group != groups.end())
                    group->second.push_back(i); // in natural order
        auto exact = [&](const Candidate &file) {
            return *file.leaf == ReplaceAll(input.leaf, "#", file.index);
        };
        for (auto &[hash, members] : groups)
            for (std::size_t i = 0; i < members.size(); ++i) {
                Candidate &file = kept[members[i]];
                if (file.index.empty())
                    continue;
                // Of files whose indices name one folder, the one whose name the form writes as
                // it stands (the run finds that one) takes the others' place, or else the first.
                for (std::size_t k = i + 1; k < members.size(); ++k) {
                    Candidate &twin = kept[members[k]];
                    if (twin.index.empty() || !look.SameName(file.index, twin.index))
                        continue;
                    if (exact(twin) && !exact(file))
                        std::swap(file, twin);
                    leftOut.Add(LeftOut::kTwin, twin.Name());
                    twin.index.clear();
                }
            }
        for (Candidate &file : kept)
            if (!file.index.empty())
                tests.push_back(std::move(file));
    }

    fill.note = leftOut.Text(orphans);
    if (tests.empty()) {
        fill.message = "No file in the folder that follows the Temp Input form " +
                       Abbreviated(settings.TmpInp) + " can be a test.\n" + fill.note;
        fill.note.clear();
        return fill;
    }
    std::string list;
    for (const Candidate &file : tests)
        list.append(list.empty() ? "" : ",").append(file.index);
    fill.list = std::move(list);
    return fill;
}

// The forms found, as the box names them: every one, the inputs' first, with their counts.
std::string FormsText(const FormsFound &found) {
    constexpr std::size_t kNamed = 40;
    std::string text;
    for (std::size_t i = 0; i < found.forms.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + Abbreviated(found.forms[i].form) + " (" +
                Grouped(found.forms[i].files) + " files)";
    if (found.forms.size() > kNamed)
        text += ", and " + Grouped(found.forms.size() - kNamed) + " more";
    return text;
}

std::string Range(const std::string &list) {
    const std::size_t comma = list.find(','), last = list.rfind(',');
    if (comma == std::string::npos)
        return Abbreviated(list);
    return Abbreviated(list.substr(0, comma)) + " ... " + Abbreviated(list.substr(last + 1));
}

} // namespace

FolderFill FillFromFolder(platform::Platform &system, const CreateSettings &written) {
    const CreateSettings settings = AsLooked(system, written);
    FolderLook look(system);
    FolderFill fill = FillWithForms(system, look, settings);
    if (fill.list || !fill.message.empty())
        return fill;
    // No file follows Temp Input's form: the forms the folder's files follow are found, and the
    // likeliest pair is offered when its tests pass the names' gate as a Fill's do.
    const FormsFound found = FindForms(look);
    fill.message =
        "No file in the folder follows the Temp Input form " + Abbreviated(written.TmpInp) + ".";
    if (!found.forms.empty())
        fill.message += "\nThe folder's files follow these forms: " + FormsText(found) + ".";
    fill.message += "\nType the form of the input files into Temp Input, with # for the index.";
    if (!found.best)
        return fill;
    CreateSettings withForms = settings;
    withForms.TmpInp = found.best->input;
    withForms.TmpOut = found.best->output;
    if (CommandInFields(withForms))
        return fill;
    FolderFill tests = FillWithForms(system, look, withForms);
    if (!tests.list)
        return fill;
    const std::size_t count =
        static_cast<std::size_t>(std::count(tests.list->begin(), tests.list->end(), ',') + 1);
    FoundFill offer;
    offer.tmpInp = found.best->input;
    offer.tmpOut = found.best->output;
    offer.question =
        "Use the forms " + Abbreviated(offer.tmpInp) + " and " + Abbreviated(offer.tmpOut) + "?";
    offer.detail =
        (count == 1 ? "1 test: " : Grouped(count) + " tests: ") + Range(*tests.list) + ".";
    if (found.other)
        offer.detail += "\nThe folder also holds " + Grouped(found.other->shared) +
                        (found.other->shared == 1 ? " test" : " tests") + " under the forms " +
                        Abbreviated(found.other->input) + " and " +
                        Abbreviated(found.other->output) + ".";
    offer.list = std::move(*tests.list);
    offer.note = std::move(tests.note);
    fill.found = std::move(offer);
    return fill;
}

} // namespace core
