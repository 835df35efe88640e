/*
 * Parses a -k expression by recursive descent into NameFilter's flat list of nodes, each node
 * naming its operands by their index. Matching lowers the name once and walks the tree from the
 * root, with each word a substring test.
 */
#include "app/suite/name_filter.h"

#include "core/format.h"

namespace robotenv {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

} // namespace

// expression := conjunction ("or" conjunction)*
// conjunction := negation ("and" negation)*
// negation := "not" negation | "(" expression ")" | WORD
// A word is a run of bytes other than blanks and parentheses.
class NameFilterParser {
  public:
    NameFilterParser(std::string_view text, std::vector<NameFilter::Node>& nodes)
        : text_(text), nodes_(nodes) {}

    bool parse(std::size_t& root, std::string& error) {
        // The first token is read before any rule, so blank text shows up as an empty token.
        next();
        if (token_.empty()) {
            error = "an expression is empty";
            return false;
        }
        if (!expression(root))
            return fail(error);
        // Text left over, as in "a b", fails with "found 'b'" at column 3.
        if (!token_.empty()) {
            expected_ = "'and', 'or' or the end";
            return fail(error);
        }
        return true;
    }

  private:
    using Kind = NameFilter::Kind;
    static constexpr int kMaxDepth = 100;

    void next() {
        while (at_ < text_.size() && IsBlank(text_[at_]))
            ++at_;
        tokenAt_ = at_;
        if (at_ < text_.size() && (text_[at_] == '(' || text_[at_] == ')')) {
            // A parenthesis is a token on its own, so "a(b" reads as "a", "(", "b".
            token_ = text_.substr(at_++, 1);
            return;
        }
        while (at_ < text_.size() && !IsBlank(text_[at_]) && text_[at_] != '(' && text_[at_] != ')')
            ++at_;
        token_ = text_.substr(tokenAt_, at_ - tokenAt_);
    }

    bool isWord() const {
        // Keywords match only in lower case, so "AND" is a word.
        return !token_.empty() && token_ != "(" && token_ != ")" && token_ != "and" &&
               token_ != "or" && token_ != "not";
    }

    std::size_t add(Kind kind, std::string word, std::size_t left, std::size_t right) {
        nodes_.push_back({kind, std::move(word), left, right});
        return nodes_.size() - 1;
    }

    bool joined(std::string_view op, Kind kind, bool (NameFilterParser::*operand)(std::size_t&),
                std::size_t& node) {
        if (!(this->*operand)(node))
            return false;
        // Operators join leftwards: "a or b or c" builds Or(Or(a, b), c).
        while (token_ == op) {
            next();
            std::size_t right = 0;
            if (!(this->*operand)(right))
                return false;
            node = add(kind, {}, node, right);
        }
        return true;
    }

    bool expression(std::size_t& node) {
        return joined("or", Kind::Or, &NameFilterParser::conjunction, node);
    }

    bool conjunction(std::size_t& node) {
        // "and" binds tighter than "or": "a or b and c" is a or (b and c).
        return joined("and", Kind::And, &NameFilterParser::negation, node);
    }

    bool negation(std::size_t& node) {
        // Each level is a call deeper: a bound keeps a long run of them off
        // the stack's end.
        if (++depth_ > kMaxDepth) {
            expected_ = "at most " + std::to_string(kMaxDepth) + " levels of 'not' and '('";
            return false;
        }
        const bool read = operand(node);
        // The depth falls again on return, so the bound limits nesting, not how many levels there
        // are in all.
        --depth_;
        return read;
    }

    bool operand(std::size_t& node) {
        if (token_ == "not") {
            next();
            std::size_t operand = 0;
            if (!negation(operand))
                return false;
            // A Not uses only its left operand.
            node = add(Kind::Not, {}, operand, 0);
            return true;
        }
        if (token_ == "(") {
            next();
            if (!expression(node))
                return false;
            if (token_ != ")") {
                expected_ = "')'";
                return false;
            }
            next();
            return true;
        }
        if (!isWord()) {
            expected_ = "a word, 'not' or '('";
            return false;
        }
        // Words are kept lowered and names are lowered before matching, so case never matters.
        node = add(Kind::Word, Lower(token_), 0, 0);
        next();
        return true;
    }

    bool fail(std::string& error) const {
        // Appended piece by piece: GCC 12 takes a temporary's "+" here for an
        // overlapping copy.
        error = "expected ";
        // Columns count from 1: a token at offset 0 is column 1.
        error.append(expected_).append(" at column ").append(std::to_string(tokenAt_ + 1));
        if (token_.empty())
            error.append(", found the end");
        else
            error.append(", found '").append(token_).append("'");
        return false;
    }

    std::string_view text_;
    std::vector<NameFilter::Node>& nodes_;
    std::size_t at_ = 0;
    std::size_t tokenAt_ = 0;
    std::string_view token_;
    std::string expected_;
    int depth_ = 0;
};

std::optional<NameFilter> NameFilter::Parse(std::string_view text, std::string& error) {
    NameFilter filter;
    // The parser fills the filter's nodes in place; on failure the filter is dropped.
    if (!NameFilterParser(text, filter.nodes_).parse(filter.root_, error))
        return std::nullopt;
    filter.text_ = std::string(text);
    return filter;
}

bool NameFilter::matches(std::string_view name) const {
    // No nodes means the default filter, which every name passes.
    return nodes_.empty() || holds(root_, Lower(name));
}

bool NameFilter::holds(std::size_t node, std::string_view lowerName) const {
    const Node& n = nodes_[node];
    switch (n.kind) {
    case Kind::Word:
        // "log" matches "net/login.txt".
        return lowerName.find(n.word) != std::string_view::npos;
    case Kind::Not:
        return !holds(n.left, lowerName);
    case Kind::And:
        return holds(n.left, lowerName) && holds(n.right, lowerName);
    case Kind::Or:
        return holds(n.left, lowerName) || holds(n.right, lowerName);
    }
    // Reached only if the kind is none of the four.
    return false;
}

} // namespace robotenv
