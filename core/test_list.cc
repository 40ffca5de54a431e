// The tests a Create's list names, as the driver's loop reads it.
#include "core/test_list.h"

#include <thread>
#include <unordered_map>

#include "cmdlang/syntax.h"
#include "core/text.h"

namespace core {

namespace {

// An item is plain when nothing in it is expanded or rewritten on the way from the loop to
// COPY and no wildcard makes it a pattern; a name form or target also when no delimiter would
// cut it into several arguments of CALL.
bool PlainItem(std::string_view text) {
    for (const char c : text)
        if (cmd::IsRewritten(c) || cmd::IsWildcard(c))
            return false;
    return true;
}
bool PlainName(std::string_view text) {
    for (const char c : text)
        if (cmd::IsDelimiter(c))
            return false;
    return PlainItem(text);
}

void GroupByFolder(FolderLook &look, TestList &list) {
    const std::vector<std::string> &items = list.items;
    list.groups.reserve(items.size());
    // By the folded name's hash; the rare equal hash of two forms goes on to the next.
    std::unordered_map<std::uint64_t, std::uint32_t> byHash;
    byHash.reserve(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        std::uint64_t hash = look.FoldedHash(items[i]);
        for (;;) {
            const auto [at, added] =
                byHash.try_emplace(hash, static_cast<std::uint32_t>(list.groups.size()));
            if (added) {
                list.groups.push_back({i});
                break;
            }
            TestGroup &group = list.groups[at->second];
            if (!look.SameName(items[group.first], items[i])) {
                ++hash;
                continue;
            }
            ++list.repeats;
            group.again = true;
            if (list.firstRepeat == TestGroup::kNone)
                list.firstRepeat = i;
            if (group.other == TestGroup::kNone && items[i] != items[group.first])
                group.other = i;
            break;
        }
    }
}

} // namespace

bool TestList::Checkable(const TestGroup &group) const {
    return namesPlain && PlainItem(items[group.first]) &&
           (group.other == TestGroup::kNone || PlainItem(items[group.other]));
}

CreateSettings AsLooked(platform::Platform &system, const CreateSettings &settings) {
    if (!system.SlashPartsFolders())
        return settings;
    CreateSettings looked;
    looked.TestSeq = settings.TestSeq;
    for (const auto &[from, to] :
         {std::pair{&settings.TmpInp, &looked.TmpInp}, std::pair{&settings.Input, &looked.Input},
          std::pair{&settings.ExtInp, &looked.ExtInp}, std::pair{&settings.TmpOut, &looked.TmpOut},
          std::pair{&settings.Output, &looked.Output}, std::pair{&settings.ExtOut, &looked.ExtOut}})
        *to = ReplaceAll(*from, "/", "\\");
    return looked;
}

TestList ReadTestList(FolderLook &look, const CreateSettings &settings) {
    TestList list;
    std::optional<std::vector<std::string>> items = LoopItems(settings);
    if (!items) {
        list.plain = false;
        return list;
    }
    list.items = std::move(*items);
    list.inputTarget = InputTarget(settings);
    list.outputTarget = OutputTarget(settings);
    list.namesPlain = PlainName(settings.TmpInp) && PlainName(settings.TmpOut) &&
                      PlainName(list.inputTarget) && PlainName(list.outputTarget);
    // Both take a while at 10^6 tests.
    std::thread reading([&look] { look.Read(""); });
    GroupByFolder(look, list);
    reading.join();
    return list;
}

} // namespace core
