// The tests a Create's list names, as the driver's loop reads it.
#include "core/test_list.h"

#include <thread>
#include <unordered_map>

#include "core/text.h"

namespace core {

namespace {

// Characters the interpreter expands or rewrites on the way from the loop to COPY (quotes,
// percent and caret, the delayed expansion mark, operators), wildcards that make an item a
// pattern, and the delimiters that would cut a name into several arguments of CALL.
constexpr std::string_view kItemSpecial = "\"%^!&|<>*?";
constexpr std::string_view kNameSpecial = "\"%^!&|<>*? \t,;=";

bool Plain(std::string_view text, std::string_view special) {
    return text.find_first_of(special) == std::string_view::npos;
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
    return namesPlain && Plain(items[group.first], kItemSpecial) &&
           (group.other == TestGroup::kNone || Plain(items[group.other], kItemSpecial));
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
    list.namesPlain =
        Plain(settings.TmpInp, kNameSpecial) && Plain(settings.TmpOut, kNameSpecial) &&
        Plain(list.inputTarget, kNameSpecial) && Plain(list.outputTarget, kNameSpecial);
    // Both take a while at 10^6 tests.
    std::thread reading([&look] { look.Read(""); });
    GroupByFolder(look, list);
    reading.join();
    return list;
}

} // namespace core
