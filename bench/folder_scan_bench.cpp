// The cost of "robotenv test"'s folder scan as the folder grows: a folder of
// N scripts in a chain, each starting the next through "/r", the worst case
// for a scan that looks at each file's reach apart (the chain's head is the
// one scenario). The scan runs in-process, three times at each size; the
// median is reported, with the cost per file at the largest size against the
// smallest, which a linear scan keeps near 1.
//
//   folder_scan_bench [--rows FILE]
//
// --rows appends the figures as rows of the load client's table; without it
// they are printed.

#include "table.h"

#include "app/suite/scenario_list.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path MakeChain(const fs::path& folder, int files) {
    fs::create_directories(folder);
    char name[32];
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "f%05d.txt", i);
        std::ofstream out(folder / name);
        out << "/awaitlogin 1000\n";
        if (i + 1 < files) {
            std::snprintf(name, sizeof name, "f%05d.txt", i + 1);
            out << "/r 0 " << name << "\n";
        }
    }
    return folder;
}

// The median of three scans, in milliseconds; none when a scan fails.
bench::Figure ScanMs(const fs::path& folder) {
    std::vector<double> ms;
    for (int round = 0; round < 3; ++round) {
        std::vector<robotenv::Scenario> found;
        std::string error;
        const auto began = std::chrono::steady_clock::now();
        if (!robotenv::FindScenarios({folder.string()}, found, error) || found.size() != 1) {
            std::fprintf(stderr, "folder_scan_bench: %s: %s\n", folder.c_str(), error.c_str());
            return std::nullopt;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

} // namespace

int main(int argc, char** argv) {
    std::string rowsFile;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rows")
            rowsFile = argv[++i];
    std::string pattern = (fs::temp_directory_path() / "folder-scan-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const int sizes[] = {1000, 4000, 16000};
    std::vector<bench::Row> rows;
    std::vector<bench::Figure> figures;
    for (const int files : sizes) {
        std::fprintf(stderr, "folder_scan_bench: %d files\n", files);
        figures.push_back(ScanMs(MakeChain(root / std::to_string(files), files)));
        rows.push_back(
            bench::PlainRow("Folder scan, " + bench::Grouped(files) + " files in a chain (ms)",
                            figures.back(), std::nullopt, 1));
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    bench::Figure growth;
    if (figures.front() && figures.back() && *figures.front() > 0)
        growth = (*figures.back() / sizes[2]) / (*figures.front() / sizes[0]);
    rows.push_back(bench::BoundRow("Folder scan, cost per file at 16,000 / at 1,000", growth,
                                   std::nullopt, 2, 3, true));
    if (rowsFile.empty()) {
        bench::Print(rows);
    } else {
        std::ofstream out(rowsFile, std::ios::app);
        for (const bench::Row& row : rows)
            out << bench::ToLine(row) << "\n";
    }
    return growth && *growth < 3 ? 0 : 1;
}
