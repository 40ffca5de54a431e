// Character classes and case rules of the batch language.
#include "batch/text.h"

#include <algorithm>
#include <vector>

namespace batch {

namespace {

bool MatchFrom(std::string_view p, size_t pi, std::string_view n, size_t ni) {
    // Iterative matcher with one backtrack point for the last '*'.
    size_t star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            // The last star takes one character more and the rest of the pattern is tried again.
            // For a*c against abcc, the star first takes nothing, then b, then bc, and the final c
            // matches.
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing;
    // a remaining ? fails.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Both sides are folded because MatchFrom compares exactly.
    const std::string p = FoldCase(pattern == "*.*" ? std::string_view("*") : pattern);
    const std::string n = FoldCase(name);
    return MatchFrom(p, 0, n, 0);
}

} // namespace batch
