#include "app/suite/folder_parts.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <unordered_map>

namespace robotenv {

namespace {

// The scripts as a graph of numbered nodes, one for each name however it is
// written.
class StartGraph {
  public:
    std::size_t id(const std::string& name) {
        const std::string normal = std::filesystem::path(name).lexically_normal().string();
        const auto [it, added] = ids_.try_emplace(normal, next_.size());
        if (added)
            next_.emplace_back();
        return it->second;
    }

    void add(const std::string& from, const std::string& to) {
        const std::size_t a = id(from);
        const std::size_t b = id(to);
        next_[a].push_back(b);
    }

    const std::vector<std::size_t>& next(std::size_t node) const { return next_[node]; }
    std::size_t size() const { return next_.size(); }

  private:
    std::unordered_map<std::string, std::size_t> ids_;
    std::vector<std::vector<std::size_t>> next_;
};

} // namespace

std::set<std::string> PartsOf(const std::vector<std::string>& files,
                              const std::set<std::pair<std::string, std::string>>& starts) {
    StartGraph graph;
    std::vector<std::size_t> nodeOf;
    for (const std::string& file : files)
        nodeOf.push_back(graph.id(file));
    for (const auto& [from, to] : starts)
        graph.add(from, to);
    // Each node learns which files reach it, but two at most: one of two
    // files is another than itself, and a node passes on only what it
    // learns, so each edge carries two at most.
    constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::array<std::size_t, 2>> reachedBy(graph.size(), {kNone, kNone});
    std::deque<std::pair<std::size_t, std::size_t>> learnt;
    const auto learn = [&](std::size_t node, std::size_t file) {
        std::array<std::size_t, 2>& by = reachedBy[node];
        if (by[0] == file || by[1] == file || by[1] != kNone)
            return;
        (by[0] == kNone ? by[0] : by[1]) = file;
        learnt.emplace_back(node, file);
    };
    for (const std::size_t file : nodeOf)
        for (const std::size_t node : graph.next(file))
            learn(node, file);
    while (!learnt.empty()) {
        const auto [node, file] = learnt.front();
        learnt.pop_front();
        for (const std::size_t next : graph.next(node))
            learn(next, file);
    }
    std::set<std::string> parts;
    for (std::size_t k = 0; k < files.size(); ++k)
        for (const std::size_t by : reachedBy[nodeOf[k]])
            if (by != kNone && by != nodeOf[k])
                parts.insert(files[k]);
    return parts;
}

} // namespace robotenv
