// Text helpers shared by the script builders and the field hints.
#include "core/text.h"

namespace core {

std::vector<std::string> SplitMarkedLines(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const size_t at = text.find(kLineMarker);
        if (at == std::string_view::npos)
            break;
        lines.emplace_back(text.substr(0, at));
        text.remove_prefix(at + kLineMarker.size());
    }
    if (!text.empty())
        lines.emplace_back(text);
    return lines;
}

std::string ReplaceAll(std::string_view text, std::string_view placeholder,
                       std::string_view value) {
    if (placeholder.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(placeholder, from);
        if (at == std::string_view::npos)
            break;
        result.append(text, from, at - from);
        result.append(value);
        from = at + placeholder.size();
    }
    result.append(text, from);
    return result;
}

std::string Grouped(std::uint64_t number) {
    std::string digits = std::to_string(number), text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace core
