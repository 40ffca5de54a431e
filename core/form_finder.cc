// The name forms a folder's tests follow, found from its names alone.
#include "core/form_finder.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "core/hash_set.h"
#include "core/name_gate.h"
#include "core/text.h"

namespace core {

namespace {

bool IsAlphanumeric(char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One form of one folder: the text before its '#' and after it, as a name that follows it
// holds them (the first such name stands for all), the folded hashes of its indices.
struct Form {
    std::uint32_t folder;
    const std::string *name;      // the first name that follows it
    std::uint32_t prefix, suffix; // the lengths of the fixed texts around the index
    std::vector<std::uint64_t> indices;
    const HashSet *set = nullptr; // its indices, once it is among the forms paired
    std::string written;          // as a field writes it, once it is kept
    int likeness = 0;             // InputLikeness of written

    std::string_view Prefix() const { return std::string_view(*name).substr(0, prefix); }
    std::string_view Suffix() const {
        return std::string_view(*name).substr(name->size() - suffix);
    }
};

// FNV-1a over the fixed texts of a form in a folder.
std::uint64_t FormHash(std::uint32_t folder, std::string_view prefix, std::string_view suffix) {
    std::uint64_t hash = 14695981039346656037ull ^ folder;
    auto mix = [&hash](unsigned char c) {
        hash ^= c;
        hash *= 1099511628211ull;
    };
    for (const char c : prefix)
        mix(static_cast<unsigned char>(c));
    mix('#'); // a name holds no second '#' at this place: the form's own mark parts the texts
    for (const char c : suffix)
        mix(static_cast<unsigned char>(c));
    return hash;
}

class FormCounter {
public:
    explicit FormCounter(FolderLook &look) : m_look(look) {}

    // Counts the forms the name of a file in the folder may follow.
    void Add(std::uint32_t folder, const std::string &name) {
        const std::string_view text = name;
        const std::size_t lastDigit = text.find_last_of("0123456789");
        std::size_t first = lastDigit;
        if (lastDigit != std::string_view::npos) {
            while (first > 0 && IsAsciiDigit(text[first - 1]))
                --first;
            AddForm(folder, name, first, lastDigit + 1);
        }
        const std::size_t dot = text.rfind('.');
        if (dot != std::string_view::npos && dot > 0) {
            if (!(lastDigit != std::string_view::npos && first == 0 && lastDigit + 1 == dot))
                AddForm(folder, name, 0, dot); // the stem ("#.in"), when it is not the digits
        } else if (!(lastDigit != std::string_view::npos && first == 0 &&
                     lastDigit + 1 == text.size())) {
            AddForm(folder, name, 0, text.size()); // the whole name ("#"), for names like 01
        }
    }

    std::vector<Form> &Forms() { return m_forms; }

private:
    void AddForm(std::uint32_t folder, const std::string &name, std::size_t begin,
                 std::size_t end) {
        const std::string_view text = name;
        const std::string_view prefix = text.substr(0, begin), suffix = text.substr(end);
        std::uint64_t hash = FormHash(folder, prefix, suffix);
        for (;; ++hash) {
            const auto [at, added] =
                m_byHash.try_emplace(hash, static_cast<std::uint32_t>(m_forms.size()));
            if (added) {
                Form form;
                form.folder = folder;
                form.name = &name;
                form.prefix = static_cast<std::uint32_t>(prefix.size());
                form.suffix = static_cast<std::uint32_t>(suffix.size());
                m_forms.push_back(std::move(form));
            } else {
                const Form &known = m_forms[at->second];
                if (known.folder != folder || known.Prefix() != prefix || known.Suffix() != suffix)
                    continue; // another form of the same hash
            }
            m_forms[at->second].indices.push_back(
                m_look.FoldedHash(text.substr(begin, end - begin)));
            return;
        }
    }

    FolderLook &m_look;
    std::vector<Form> m_forms;
    std::unordered_map<std::uint64_t, std::uint32_t> m_byHash;
};

// A folder a Create made for a numbered test (Test01): no test's files are in it.
bool StartsWithTestFolder(std::string_view name) {
    return name.size() > 4 && EqualsAsciiFolded(name.substr(0, 4), "Test") && IsAsciiDigit(name[4]);
}

} // namespace

int InputLikeness(std::string_view form) {
    static constexpr std::string_view kInputs[] = {"in", "inp", "input", "inputs", "dat", "data"};
    static constexpr std::string_view kOutputs[] = {
        "out",      "ou",  "output", "outputs", "ans", "answer",   "answers", "a",  "sol",
        "solution", "res", "result", "true",    "o",   "expected", "exp",     "ok", "gold"};
    int likeness = 0;
    for (std::size_t begin = 0; begin < form.size();) {
        std::size_t end = begin;
        while (end < form.size() && IsAlphanumeric(form[end]) && !IsAsciiDigit(form[end]))
            ++end;
        const std::string_view word = form.substr(begin, end - begin);
        for (const std::string_view input : kInputs)
            likeness += EqualsAsciiFolded(word, input);
        for (const std::string_view output : kOutputs)
            likeness -= EqualsAsciiFolded(word, output);
        begin = end + 1;
    }
    return likeness;
}

FormsFound FindForms(FolderLook &look) {
    // The working folder and its sub-folders but the Test folders: their names, as the
    // fields write them, and the folders read.
    std::vector<std::string> names{""};
    std::vector<const FolderLook::Folder *> folders{&look.Read("")};
    constexpr std::size_t kSubFolders = 32;
    std::vector<std::string> subFolders;
    for (const platform::FolderEntry &entry : folders.front()->entries)
        if (entry.state.kind == platform::FileState::Kind::Folder &&
            !StartsWithTestFolder(entry.name) && FixedTextFaultOf(entry.name) == IndexFault::None &&
            PlainFolderName(entry.name))
            subFolders.push_back(entry.name);
    std::sort(subFolders.begin(), subFolders.end());
    if (subFolders.size() > kSubFolders)
        subFolders.resize(kSubFolders);
    for (std::string &folder : subFolders) {
        folders.push_back(&look.Read(folder));
        names.push_back(std::move(folder));
    }

    FormCounter counter(look);
    for (std::uint32_t f = 0; f < folders.size(); ++f)
        for (const platform::FolderEntry &entry : folders[f]->entries)
            if (entry.state.kind != platform::FileState::Kind::Folder)
                counter.Add(f, entry.name);

    // The forms two or more files follow whose fixed texts the run keeps as they stand.
    std::vector<Form> &forms = counter.Forms();
    auto text = [&](const Form &form) {
        return (names[form.folder].empty() ? "" : names[form.folder] + "\\") +
               std::string(form.Prefix()) + "#" + std::string(form.Suffix());
    };
    std::vector<Form *> kept;
    for (Form &form : forms)
        if (form.indices.size() > 1 && FixedTextFaultOf(form.Prefix()) == IndexFault::None &&
            FixedTextFaultOf(form.Suffix()) == IndexFault::None)
            kept.push_back(&form);
    FormsFound found;
    for (Form *form : kept) {
        form->written = text(*form);
        form->likeness = InputLikeness(form->written);
        found.forms.push_back({form->written, form->indices.size(), form->likeness > 0});
    }
    std::stable_sort(found.forms.begin(), found.forms.end(),
                     [](const FoundForm &a, const FoundForm &b) {
                         if (a.input != b.input)
                             return a.input;
                         if (a.files != b.files)
                             return a.files > b.files;
                         return a.form < b.form;
                     });

    // The pairs among the commonest forms.
    constexpr std::size_t kPaired = 24;
    std::stable_sort(kept.begin(), kept.end(), [](const Form *a, const Form *b) {
        return a->indices.size() > b->indices.size();
    });
    if (kept.size() > kPaired)
        kept.resize(kPaired);
    // Each form's indices as a set, once.
    std::vector<HashSet> sets;
    sets.reserve(kept.size());
    for (Form *form : kept) {
        sets.emplace_back(form->indices.size());
        for (const std::uint64_t index : form->indices)
            sets.back().Insert(index);
        form->set = &sets.back();
    }
    struct Candidate {
        const Form *input, *output;
        std::size_t bound, shared = 0;
        int alike = 0; // how many of the fixed texts before and after the '#' the forms share
        int clarity = 0;
        std::size_t fixed = 0;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (std::size_t j = i + 1; j < kept.size(); ++j) {
            const Form *a = kept[i], *b = kept[j];
            if (b->likeness > a->likeness ||
                (a->likeness == b->likeness && b->written < a->written))
                std::swap(a, b);
            const int alike = (a->folder == b->folder && a->Prefix() == b->Prefix()) +
                              (a->Suffix() == b->Suffix());
            candidates.push_back({a, b, std::min(a->set->Size(), b->set->Size()), 0, alike,
                                  a->likeness - b->likeness,
                                  a->prefix + a->suffix + b->prefix + b->suffix});
        }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &x, const Candidate &y) { return x.bound > y.bound; });
    // Of pairs that share as many, the one whose forms are most alike (partners differ in one
    // place, "#.in" and "#.ans"), then the one whose words say input and output most clearly,
    // then the one whose input form takes in more files (the tests and the samples
    // beside them, where another takes the samples alone), then the one of more fixed text.
    auto better = [](const Candidate &x, const Candidate &y) {
        if (x.shared != y.shared)
            return x.shared > y.shared;
        if (x.alike != y.alike)
            return x.alike > y.alike;
        if (x.clarity != y.clarity)
            return x.clarity > y.clarity;
        if (x.input->set->Size() != y.input->set->Size())
            return x.input->set->Size() > y.input->set->Size();
        return x.fixed > y.fixed;
    };
    const Candidate *best = nullptr;
    std::vector<Candidate *> evaluated;
    for (Candidate &candidate : candidates) {
        // A pair shares no more indices than its smaller form has; a second pair is looked
        // for down to a few shared indices.
        if (best && candidate.bound < 2)
            break;
        candidate.shared = candidate.input->set->Size() <= candidate.output->set->Size()
                               ? candidate.input->set->Shared(*candidate.output->set)
                               : candidate.output->set->Shared(*candidate.input->set);
        if (candidate.shared == 0)
            continue;
        evaluated.push_back(&candidate);
        if (!best || better(candidate, *best))
            best = &candidate;
    }
    if (!best)
        return found;
    found.best = FormPair{best->input->written, best->output->written, best->shared};
    // Another pair is of other tests: neither form is the best's, and its first input file is
    // no test of the best pair's (an index both best forms share).
    auto bestTest = [&](const Form &form) {
        const std::string_view name = *form.name;
        const Form &input = *best->input;
        if (form.folder != input.folder || name.size() <= input.prefix + input.suffix ||
            !EqualsAsciiFolded(name.substr(0, input.prefix), input.Prefix()) ||
            !EqualsAsciiFolded(name.substr(name.size() - input.suffix), input.Suffix()))
            return false;
        const std::uint64_t index =
            look.FoldedHash(name.substr(input.prefix, name.size() - input.prefix - input.suffix));
        return input.set->Contains(index) && best->output->set->Contains(index);
    };
    const Candidate *other = nullptr;
    for (const Candidate *candidate : evaluated) {
        if (candidate == best || candidate->shared < 2)
            continue;
        const bool sameForms =
            candidate->input == best->input || candidate->input == best->output ||
            candidate->output == best->input || candidate->output == best->output;
        if (!sameForms && !bestTest(*candidate->input) && (!other || better(*candidate, *other)))
            other = candidate;
    }
    if (other)
        found.other = FormPair{other->input->written, other->output->written, other->shared};
    return found;
}

} // namespace core
