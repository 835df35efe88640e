#include "known_text.h"

#include "fuzz_check.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace robotenv::fuzz {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t LineFeeds(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool IsLowerHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// The length of the conversion that begins at `i`.
std::size_t ConversionLength(std::string_view tmpl, std::size_t i) {
    return tmpl.substr(i, 4) == "%.4x" ? 4 : 2;
}

// Where each conversion ("%s", "%.4x", ...) of a template begins; held in
// place, since templates are matched line after line.
class Conversions {
  public:
    explicit Conversions(std::string_view tmpl) {
        for (std::size_t i = tmpl.find('%'); i != std::string_view::npos;
             i = tmpl.find('%', i + ConversionLength(tmpl, i))) {
            FUZZ_CHECK(count_ < at_.size());
            at_[count_++] = i;
            end_ = i + ConversionLength(tmpl, i);
        }
    }
    std::size_t count() const { return count_; }
    // Which conversion begins at `i`.
    std::size_t indexOf(std::size_t i) const {
        return static_cast<std::size_t>(std::find(at_.begin(), at_.begin() + count_, i) -
                                        at_.begin());
    }
    // Where the literal text after the last one begins.
    std::size_t end() const { return end_; }

  private:
    std::array<std::size_t, 8> at_{};
    std::size_t count_ = 0;
    std::size_t end_ = 0;
};

// Matching with memory of the (conversion, text) positions already known to
// fail, so that a template with several "%s" stays quadratic at worst. Runs
// of literal characters match one way only and need no memory.
class Matcher {
  public:
    Matcher(std::string_view tmpl, std::string_view text, bool prefixOk, bool lineEndsInFields,
            const Conversions& conversions)
        : t_(tmpl), x_(text), prefixOk_(prefixOk), lineEndsInFields_(lineEndsInFields),
          conversions_(conversions), failed_(conversions_.count() * (x_.size() + 1)) {}

    bool at(std::size_t i, std::size_t j) {
        for (; i < t_.size() && t_[i] != '%'; ++i, ++j) {
            if (j == x_.size())
                return prefixOk_;
            if (x_[j] != t_[i])
                return false;
        }
        if (i == t_.size())
            return j == x_.size();
        if (j == x_.size() && prefixOk_)
            return true;
        const std::size_t key = conversions_.indexOf(i) * (x_.size() + 1) + j;
        if (failed_[key])
            return false;
        const bool ok = conversion(i, j);
        if (!ok)
            failed_[key] = 1;
        return ok;
    }

  private:
    bool conversion(std::size_t i, std::size_t j) {
        const std::string_view placeholder = t_.substr(i);
        if (placeholder.substr(0, 2) == "%s") {
            for (std::size_t k = j;; ++k) {
                if (at(i + 2, k))
                    return true;
                if (k == x_.size() || (x_[k] == '\n' && !lineEndsInFields_) || x_[k] == '\0')
                    return false;
            }
        }
        if (placeholder.substr(0, 2) == "%d")
            return run(i + 2, j, x_.substr(j, 1) == "-" ? 1 : 0, 1, IsDigit);
        if (placeholder.substr(0, 4) == "%.4x")
            return run(i + 4, j, 0, 4, IsLowerHex);
        if (placeholder.substr(0, 2) == "%x")
            return run(i + 2, j, 0, 1, IsLowerHex);
        if (placeholder.substr(0, 2) == "%%")
            return j < x_.size() && x_[j] == '%' && at(i + 2, j + 1);
        return false;
    }

    // At least `least` characters of a class, after `skip` sign characters.
    bool run(std::size_t next, std::size_t j, std::size_t skip, std::size_t least,
             bool (*inClass)(char)) {
        std::size_t k = j + skip;
        std::size_t n = 0;
        while (true) {
            if (k == x_.size() && prefixOk_)
                return true;
            if (n >= least && at(next, k))
                return true;
            if (k == x_.size() || !inClass(x_[k]))
                return false;
            ++k;
            ++n;
        }
    }

    std::string_view t_;
    std::string_view x_;
    bool prefixOk_;
    bool lineEndsInFields_;
    const Conversions& conversions_;
    std::vector<char> failed_;
};

} // namespace

bool MatchesTemplate(std::string_view tmpl, std::string_view text, std::size_t cut,
                     bool lineEndsInFields) {
    if (text.size() > cut)
        return false;
    // Most texts differ from most templates in their first characters (the
    // line's number and name) or, unless cut, in their last (after the last
    // field): those are turned down before any matching.
    const std::string_view head = tmpl.substr(0, tmpl.find('%'));
    const std::size_t common = std::min(head.size(), text.size());
    // A loop, not a compare: the first few characters decide, and a call to
    // memcmp is dear under the sanitizer.
    for (std::size_t i = 0; i < common; ++i)
        if (text[i] != head[i])
            return false;
    const Conversions conversions(tmpl);
    if (text.size() != cut &&
        !text.ends_with(tmpl.substr(std::min(conversions.end(), tmpl.size()))))
        return false;
    return Matcher(tmpl, text, text.size() == cut, lineEndsInFields, conversions).at(0, 0);
}

bool IsLinesOf(std::string_view text, const std::vector<std::string_view>& templates, int maxLines,
               bool lineEndsInFields) {
    std::size_t mostLineFeeds = 0;
    for (std::string_view t : templates)
        mostLineFeeds = std::max(mostLineFeeds, LineFeeds(t));
    // fewest[p]: the fewest lines that make up text from p on, if any do;
    // solved[p]: whether fewest[p] is known yet.
    std::vector<std::optional<int>> fewest(text.size());
    std::vector<char> solved(text.size());
    auto solve = [&](auto& self, std::size_t p) -> std::optional<int> {
        if (p == text.size())
            return 0;
        if (solved[p])
            return fewest[p];
        std::optional<int> best;
        std::size_t lineFeeds = 0; // in the line so far
        for (std::size_t e = text.find("\r\n", p), from = p; e != std::string_view::npos;
             from = e, e = text.find("\r\n", e + 1)) {
            if (e - p > kLineLimit)
                break;
            const std::string_view line = text.substr(p, e - p);
            // Unless fields may hold them, a line holds no more line feeds
            // than a template does, and a longer line holds more.
            lineFeeds += LineFeeds(text.substr(from, e - from));
            if (!lineEndsInFields && lineFeeds > mostLineFeeds)
                break;
            bool known = false;
            for (std::string_view t : templates)
                known = known || MatchesTemplate(t, line, kLineLimit, lineEndsInFields);
            if (!known)
                continue;
            if (auto rest = self(self, e + 2); rest && (!best || *rest + 1 < *best))
                best = *rest + 1;
        }
        fewest[p] = best;
        solved[p] = 1;
        return best;
    };
    const std::optional<int> lines = solve(solve, 0);
    return lines && *lines <= maxLines;
}

} // namespace robotenv::fuzz
