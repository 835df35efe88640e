#include "core/nearest_line.h"

#include "core/format.h"

#include <algorithm>

namespace robotenv {

namespace {

// Fewer bytes in common than this say nothing of how near a line is.
constexpr std::size_t kLeastInCommon = 3;

} // namespace

std::size_t LongestCommonRun(std::string_view a, std::string_view b) {
    // run[j]: the run in common that ends at a[i - 1] and b[j - 1].
    std::vector<std::size_t> run(b.size() + 1, 0);
    std::size_t longest = 0;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Right to left, so that run[j - 1] is still the previous row's.
        for (std::size_t j = b.size(); j >= 1; --j) {
            run[j] = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]) ? run[j - 1] + 1 : 0;
            longest = std::max(longest, run[j]);
        }
    }
    return longest;
}

std::optional<std::size_t> NearestLine(std::string_view awaited,
                                       const std::vector<std::string>& lines) {
    const std::size_t least = std::min(kLeastInCommon, awaited.size());
    if (least == 0)
        return std::nullopt;
    std::optional<std::size_t> nearest;
    std::size_t longest = least - 1;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (const std::size_t run = LongestCommonRun(awaited, lines[k]);
            run >= longest && run >= least) {
            longest = run;
            nearest = k;
        }
    return nearest;
}

} // namespace robotenv
