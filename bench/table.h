// The one table the benchmark prints: a row per figure, robotenv beside the
// floor, their ratio and the target it is held to.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Row {
    std::string label;
    std::string robotenv;
    std::string floor;
    std::string ratio;
    std::string target;
    std::string verdict;
};

// Rows travel between the benchmark programs as lines of six tab-separated
// fields, in the order of Row.
std::string ToLine(const Row& row);
std::vector<Row> ReadRows(const std::string& path);

std::string Grouped(double value);             // 12,345
std::string Fixed(double value, int decimals); // 12.345

using Figure = std::optional<double>;

// A rate that must reach `minRatio` of the floor's.
Row RateRow(std::string label, Figure robotenv, Figure floor, std::optional<double> minRatio);
// A latency that must stay within `maxRatio` times the floor's.
Row LatencyRow(std::string label, Figure robotenv, Figure floor, std::optional<double> maxRatio);
// A figure held to an absolute bound, `robotenv` < or <= `limit`.
Row BoundRow(std::string label, Figure robotenv, Figure floor, int decimals, double limit,
             bool strict);
// A figure that is only reported.
Row PlainRow(std::string label, Figure robotenv, Figure floor, int decimals);

void Print(const std::vector<Row>& rows);

} // namespace bench
