#include "known_text.h"

#include <map>
#include <optional>
#include <vector>

namespace robotenv::fuzz {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLowerHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// Matching with memory of the (template, text) positions already known to
// fail, so that a template with several "%s" stays quadratic at worst.
class Matcher {
  public:
    Matcher(std::string_view tmpl, std::string_view text, bool lineEndsInFields)
        : t_(tmpl), x_(text), lineEndsInFields_(lineEndsInFields),
          failed_((t_.size() + 1) * (x_.size() + 1)) {}

    bool at(std::size_t i, std::size_t j) {
        if (i == t_.size())
            return j == x_.size();
        const std::size_t key = i * (x_.size() + 1) + j;
        if (failed_[key])
            return false;
        const bool ok =
            t_[i] == '%' ? conversion(i, j) : j < x_.size() && x_[j] == t_[i] && at(i + 1, j + 1);
        if (!ok)
            failed_[key] = true;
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
    bool lineEndsInFields_;
    std::vector<bool> failed_;
};

} // namespace

bool MatchesTemplate(std::string_view tmpl, std::string_view text, bool lineEndsInFields) {
    if (text.size() > kLineLimit)
        return false;
    return Matcher(tmpl, text, lineEndsInFields).at(0, 0);
}

bool IsLinesOf(std::string_view text, const std::vector<std::string_view>& templates, int maxLines,
               bool lineEndsInFields) {
    // fewest[p]: the fewest lines that make up text from p on, if any do.
    std::map<std::size_t, std::optional<int>> fewest;
    auto solve = [&](auto& self, std::size_t p) -> std::optional<int> {
        if (p == text.size())
            return 0;
        if (auto it = fewest.find(p); it != fewest.end())
            return it->second;
        std::optional<int> best;
        for (std::size_t e = text.find("\r\n", p); e != std::string_view::npos;
             e = text.find("\r\n", e + 1)) {
            if (e - p > kLineLimit)
                break;
            const std::string_view line = text.substr(p, e - p);
            bool known = false;
            for (std::string_view t : templates)
                known = known || MatchesTemplate(t, line, lineEndsInFields);
            if (!known)
                continue;
            if (auto rest = self(self, e + 2); rest && (!best || *rest + 1 < *best))
                best = *rest + 1;
        }
        fewest[p] = best;
        return best;
    };
    const std::optional<int> lines = solve(solve, 0);
    return lines && *lines <= maxLines;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xc2 && b <= 0xdf) {
            more = 1;
        } else if (b >= 0xe0 && b <= 0xef) {
            more = 2;
            low = b == 0xe0 ? 0xa0 : 0x80;
            high = b == 0xed ? 0x9f : 0xbf;
        } else if (b >= 0xf0 && b <= 0xf4) {
            more = 3;
            low = b == 0xf0 ? 0x90 : 0x80;
            high = b == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        if (i + more >= text.size())
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xbf))
                return false;
        }
        i += more + 1;
    }
    return true;
}

} // namespace robotenv::fuzz
