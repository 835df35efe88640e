/*
 * Turns benchmark figures into rows of display strings and prints them as a Markdown-style table.
 * Each row builder formats the robotenv and floor figures and their ratio, and, when a target
 * applies, the target text and a verdict. A missing figure shows as "n/a". ToLine and ReadRows
 * carry rows between programs as six tab-separated fields. Print sizes every column to its widest
 * cell, header included, before writing any line.
 */
#include "table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

constexpr const char* kMissing = "n/a";

// Zero decimals gives a rounded, comma-grouped integer, so 1234567.4 shows as "1,234,567"; any
// other count goes through Fixed.
std::string Show(Figure f, int decimals) {
    if (!f)
        return kMissing;
    return decimals == 0 ? Grouped(*f) : Fixed(*f, decimals);
}

// Gives "-" when either figure is missing or the divisor is zero; otherwise two decimals, so 3
// over 2 gives "1.50".
std::string Ratio(Figure a, Figure b) {
    if (!a || !b || *b == 0)
        return "-";
    return Fixed(*a / *b, 2);
}

std::string Verdict(bool measured, bool met) {
    if (!measured)
        return "-";
    return met ? "ok" : "MISS";
}

} // namespace

std::string Grouped(double value) {
    // Rounds first, then groups the digits of the magnitude and puts the sign back in front, so
    // commas fall only between digits: -1234.6 rounds to -1235, digits "1235", a comma goes before
    // index 1 because (4 - 1) % 3 == 0, giving "-1,235".
    long long n = std::llround(value);
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

Row RateRow(std::string label, Figure robotenv, Figure floor, std::optional<double> minRatio) {
    Row row{std::move(label), Show(robotenv, 0), Show(floor, 0), Ratio(robotenv, floor), "", "-"};
    // Without minRatio the target stays empty and the verdict "-". With minRatio 0.9 and floor
    // 1000, robotenv needs at least 900 for "ok". A missing figure also gives "-".
    if (minRatio) {
        row.target = ">= " + Fixed(*minRatio, 2) + " x floor";
        row.verdict =
            Verdict(robotenv && floor, robotenv && floor && *robotenv >= *minRatio * *floor);
    }
    return row;
}

Row LatencyRow(std::string label, Figure robotenv, Figure floor, std::optional<double> maxRatio) {
    Row row{std::move(label), Show(robotenv, 1), Show(floor, 1), Ratio(robotenv, floor), "", "-"};
    // The comparison runs the other way: robotenv must stay at or under maxRatio times the floor.
    if (maxRatio) {
        row.target = "<= " + Fixed(*maxRatio, 2) + " x floor";
        row.verdict =
            Verdict(robotenv && floor, robotenv && floor && *robotenv <= *maxRatio * *floor);
    }
    return row;
}

Row BoundRow(std::string label, Figure robotenv, Figure floor, int decimals, double limit,
             bool strict) {
    // Only robotenv and the limit decide the verdict; the floor is shown but never compared, and
    // the ratio column is always "-".
    bool met = robotenv && (strict ? *robotenv < limit : *robotenv <= limit);
    return Row{std::move(label),
               Show(robotenv, decimals),
               Show(floor, decimals),
               "-",
               (strict ? "< " : "<= ") + (decimals == 0 ? Grouped(limit) : Fixed(limit, decimals)),
               Verdict(robotenv.has_value(), met)};
}

Row PlainRow(std::string label, Figure robotenv, Figure floor, int decimals) {
    // The ratio is given only for whole-number figures; with decimals it is "-".
    return Row{std::move(label),
               Show(robotenv, decimals),
               Show(floor, decimals),
               decimals == 0 ? Ratio(robotenv, floor) : "-",
               "",
               "-"};
}

std::string ToLine(const Row& row) {
    return row.label + '\t' + row.robotenv + '\t' + row.floor + '\t' + row.ratio + '\t' +
           row.target + '\t' + row.verdict;
}

std::vector<Row> ReadRows(const std::string& path) {
    std::vector<Row> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        // Pads short lines with empty fields and drops fields past the sixth. A file that cannot
        // be opened yields no rows.
        f.resize(6);
        rows.push_back(Row{f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return rows;
}

void Print(const std::vector<Row>& rows) {
    Row header{"scenario", "robotenv", "floor", "ratio", "target", "verdict"};
    std::size_t w[6] = {};
    auto widen = [&](const Row& r) {
        const std::string* f[6] = {&r.label, &r.robotenv, &r.floor,
                                   &r.ratio, &r.target,   &r.verdict};
        for (int i = 0; i < 6; ++i)
            w[i] = std::max(w[i], f[i]->size());
    };
    widen(header);
    for (const Row& r : rows)
        widen(r);
    auto print = [&](const Row& r) {
        std::printf("| %-*s | %*s | %*s | %*s | %-*s | %-*s |\n", int(w[0]), r.label.c_str(),
                    int(w[1]), r.robotenv.c_str(), int(w[2]), r.floor.c_str(), int(w[3]),
                    r.ratio.c_str(), int(w[4]), r.target.c_str(), int(w[5]), r.verdict.c_str());
    };
    print(header);
    // Left-aligned columns get width + 2 dashes; right-aligned ones get width + 1 dashes and a ':'
    // marker, so each separator cell keeps the printed cell's width.
    std::printf("|%s|%s:|%s:|%s:|%s|%s|\n", std::string(w[0] + 2, '-').c_str(),
                std::string(w[1] + 1, '-').c_str(), std::string(w[2] + 1, '-').c_str(),
                std::string(w[3] + 1, '-').c_str(), std::string(w[4] + 2, '-').c_str(),
                std::string(w[5] + 2, '-').c_str());
    for (const Row& r : rows)
        print(r);
}

} // namespace bench
