#include "known_text.h"

#include "fuzz_check.h"

#include <algorithm>

namespace robotenv::fuzz {

namespace {

constexpr int kUnknown = -2;
constexpr int kNone = -1;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLowerHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// The comparisons below are loops, not calls of memcmp or string searches:
// the first few characters decide, a call is dear under the sanitizer, and
// the fuzzer would take what the checks compare for hints about the server.
std::size_t LineFeeds(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

bool HasAt(std::string_view text, std::size_t at, std::string_view part) {
    if (at > text.size() || text.size() - at < part.size())
        return false;
    for (std::size_t k = 0; k < part.size(); ++k)
        if (text[at + k] != part[k])
            return false;
    return true;
}

// Where the next CR LF at or after `from` begins.
std::size_t FindLineEnd(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            return i;
    return std::string_view::npos;
}

// The length of the conversion that begins at `i`.
std::size_t ConversionLength(std::string_view tmpl, std::size_t i) {
    return HasAt(tmpl, i, "%.4x") ? 4 : 2;
}

} // namespace

// Matching with memory of the (conversion, text) positions already known to
// fail, so that a template with several "%s" stays quadratic at worst. Runs
// of literal characters match one way only and need no memory.
class KnownLines::Matcher {
  public:
    Matcher(const Template& tmpl, std::string_view text, bool lineEndsInFields,
            std::vector<char>& failed)
        : tmpl_(tmpl), t_(tmpl.text), x_(text), lineEndsInFields_(lineEndsInFields),
          failed_(failed) {
        failed_.assign(tmpl_.conversionCount * (x_.size() + 1), 0);
    }

    bool at(std::size_t i, std::size_t j) {
        for (; i < t_.size() && t_[i] != '%'; ++i, ++j) {
            if (j == x_.size() || x_[j] != t_[i])
                return false;
        }
        if (i == t_.size())
            return j == x_.size();
        const std::size_t key = indexOf(i) * (x_.size() + 1) + j;
        if (failed_[key])
            return false;
        const bool ok = conversion(i, j);
        if (!ok)
            failed_[key] = 1;
        return ok;
    }

  private:
    // Which conversion begins at `i`.
    std::size_t indexOf(std::size_t i) const {
        std::size_t k = 0;
        while (k < tmpl_.conversionCount && tmpl_.conversions[k] != i)
            ++k;
        return k;
    }

    bool conversion(std::size_t i, std::size_t j) {
        if (HasAt(t_, i, "%s")) {
            for (std::size_t k = j;; ++k) {
                if (at(i + 2, k))
                    return true;
                if (k == x_.size() || (x_[k] == '\n' && !lineEndsInFields_) || x_[k] == '\0')
                    return false;
            }
        }
        if (HasAt(t_, i, "%d"))
            return run(i + 2, j, HasAt(x_, j, "-") ? 1 : 0, 1, IsDigit);
        if (HasAt(t_, i, "%.4x"))
            return run(i + 4, j, 0, 4, IsLowerHex);
        if (HasAt(t_, i, "%x"))
            return run(i + 2, j, 0, 1, IsLowerHex);
        if (HasAt(t_, i, "%%"))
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

    const Template& tmpl_;
    std::string_view t_;
    std::string_view x_;
    bool lineEndsInFields_;
    std::vector<char>& failed_;
};

KnownLines::KnownLines(const std::vector<std::string_view>& templates, bool lineEndsInFields)
    : lineEndsInFields_(lineEndsInFields) {
    templates_.reserve(templates.size());
    for (std::string_view text : templates) {
        Template t;
        t.text = text;
        std::size_t end = 0;
        for (std::size_t i = text.find('%'); i != std::string_view::npos;
             i = text.find('%', i + ConversionLength(text, i))) {
            FUZZ_CHECK(t.conversionCount < t.conversions.size());
            t.conversions[t.conversionCount++] = i;
            end = i + ConversionLength(text, i);
        }
        t.head = text.substr(0, text.find('%'));
        t.tail = text.substr(std::min(end, text.size()));
        t.lineFeeds = LineFeeds(text);
        mostLineFeeds_ = std::max(mostLineFeeds_, t.lineFeeds);
        templates_.push_back(t);
    }
    // Templates with the same head side by side: a line whose first characters
    // turn one down turns them all down.
    std::stable_sort(templates_.begin(), templates_.end(),
                     [](const Template& a, const Template& b) { return a.head < b.head; });
    for (std::size_t i = 0, end = 0; i < templates_.size(); ++i) {
        if (end <= i)
            for (end = i + 1; end < templates_.size() && templates_[end].head == templates_[i].head;)
                ++end;
        templates_[i].sameHeadEnd = end;
    }
}

// Most lines differ from most templates in their first characters (the line's
// number and name) or in their last (after the last field): those are turned
// down before any matching.
bool KnownLines::matches(const Template& t, std::string_view line) {
    if (line.size() < t.tail.size() || !HasAt(line, line.size() - t.tail.size(), t.tail))
        return false;
    return Matcher(t, line, lineEndsInFields_, failed_).at(0, 0);
}

bool KnownLines::isLine(std::string_view line) {
    if (line.size() > kLineLimit)
        return false;
    for (std::size_t i = 0; i < templates_.size();) {
        const Template& first = templates_[i];
        const std::size_t common = std::min(first.head.size(), line.size());
        bool sameHead = true;
        for (std::size_t k = 0; k < common && sameHead; ++k)
            sameHead = line[k] == first.head[k];
        for (; i < first.sameHeadEnd; ++i)
            if (sameHead && matches(templates_[i], line))
                return true;
    }
    return false;
}

int KnownLines::fewestLines(std::string_view text, std::size_t from) {
    if (from == text.size())
        return 0;
    if (fewest_[from] != kUnknown)
        return fewest_[from];
    int best = kNone;
    std::size_t lineFeeds = 0; // in the line so far
    for (std::size_t end = FindLineEnd(text, from), counted = from;
         end != std::string_view::npos; counted = end, end = FindLineEnd(text, end + 1)) {
        if (end - from > kLineLimit)
            break;
        // Unless fields may hold them, a line holds no more line feeds than a
        // template does, and a longer line holds more.
        lineFeeds += LineFeeds(text.substr(counted, end - counted));
        if (!lineEndsInFields_ && lineFeeds > mostLineFeeds_)
            break;
        if (!isLine(text.substr(from, end - from)))
            continue;
        const int rest = fewestLines(text, end + 2);
        if (rest != kNone && (best == kNone || rest + 1 < best))
            best = rest + 1;
    }
    fewest_[from] = best;
    return best;
}

bool KnownLines::areLines(std::string_view text, int maxLines) {
    // Most steps send nothing: no lines at all.
    if (text.empty())
        return maxLines >= 0;
    fewest_.assign(text.size(), kUnknown);
    const int lines = fewestLines(text, 0);
    return lines != kNone && lines <= maxLines;
}

bool IsLinesOf(std::string_view text, const std::vector<std::string_view>& templates, int maxLines,
               bool lineEndsInFields) {
    return KnownLines(templates, lineEndsInFields).areLines(text, maxLines);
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
