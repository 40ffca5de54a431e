// libFuzzer target: any text through the percent phase, the parser and CALL's argument split.
// Nothing is executed, so no file is touched; a crash, a hang or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/expand.h"
#include "batch/interpreter.h"
#include "batch/parser.h"

namespace {

std::optional<std::string> Lookup(std::string_view name) {
    if (name == "OS")
        return std::string("Windows_NT");
    if (name == "P")
        return std::string("%P%");
    return std::nullopt;
}

// The lines as a batch file's, through the percent phase with args and the parser.
void ParseLines(const std::vector<std::string> &lines, const batch::BatchArguments &args) {
    const batch::VariableLookup lookup = Lookup;
    size_t next = 0;
    const batch::LineSupplier more = [&](batch::Rope &line) {
        if (next >= lines.size())
            return false;
        line = batch::ExpandBatchLine(lines[next++], args, lookup);
        return true;
    };
    batch::Rope line;
    while (more(line)) {
        try {
            batch::ParsedLine parsed = batch::ParseLine(line, more);
            if (parsed.node)
                (void)batch::Rebuild(*parsed.node);
        } catch (const batch::SyntaxError &) {
            break; // a fatal error ends the file
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    ParseLines(lines, batch::BatchArguments("cr", batch::Rope("01 \"a b\" x%1y ^&")));
    // One input in 256 (by the sum of its bytes) again with a first argument too long for one
    // string, so that the lines that name it are read as pieces of the texts they are made of;
    // only where they name it once or twice, so that a run stays short.
    static const batch::BatchArguments longArguments(
        "cr", batch::Rope(std::string(batch::Rope::kShort, 'x') + " \"a b\" ^&"));
    size_t named = 0, sum = 0;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        named += at + 1 < text.size() && (text[at + 1] == '1' || text[at + 1] == '*');
    for (const char c : text)
        sum += static_cast<unsigned char>(c);
    if (sum % 256 == 0 && named > 0 && named <= 2)
        ParseLines(lines, longArguments);
    (void)batch::ExpandCommandLine(text, Lookup);
    (void)batch::SplitBatchArguments("creach", text);
    return 0;
}
