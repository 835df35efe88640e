// Which scenarios "-k" chooses: words that a scenario's path holds, in any
// case, joined with "and", "or" and "not" and grouped with parentheses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

class NameFilter {
  public:
    // The filter that every name passes.
    NameFilter() = default;

    // None when `text` is no expression; `error` then says where it is not.
    static std::optional<NameFilter> Parse(std::string_view text, std::string& error);

    bool matches(std::string_view name) const;
    // The expression as it was given; empty for the filter every name passes.
    const std::string& text() const { return text_; }

  private:
    enum class Kind { Word, Not, And, Or };
    struct Node {
        Kind kind = Kind::Word;
        // A word in lower case.
        std::string word;
        // The operands' places in `nodes_`.
        std::size_t left = 0;
        std::size_t right = 0;
    };
    friend class NameFilterParser;

    bool holds(std::size_t node, std::string_view lowerName) const;

    std::string text_;
    std::vector<Node> nodes_;
    std::size_t root_ = 0;
};

} // namespace robotenv
