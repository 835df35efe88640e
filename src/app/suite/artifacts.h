// The files each run of a scenario leaves: its event log, its transcript and
// its bot's output, named after the scenario, in one folder.
#pragma once

#include <set>
#include <string>

namespace robotenv {

struct RunFiles {
    std::string log;
    std::string transcript;
    std::string bot;
};

class Artifacts {
  public:
    Artifacts() = default;
    ~Artifacts();
    Artifacts(const Artifacts&) = delete;
    Artifacts& operator=(const Artifacts&) = delete;

    // Into `folder`, made when missing, where every run's files stay; with
    // `folder` empty, into a new folder of the system's temporary ones, where
    // only failed runs' files stay. False when it cannot be made.
    bool open(const std::string& folder, std::string& error);

    // The files of run `round` of `rounds` of the scenario `name`, each
    // run's its own.
    RunFiles filesFor(const std::string& name, int round, int rounds);

    // The run is judged: all its files go when it passed and only failures
    // are kept.
    void judged(const RunFiles& files, bool passed);

    // The folder, once every run is judged: where the files that are kept
    // lie; empty when nothing is kept (the temporary folder is gone then).
    std::string kept();

  private:
    std::string folder_;
    bool keepAll_ = false;
    std::set<std::string> stems_;
};

// A scenario's name as the start of a file name: without ".txt", its
// folders joined by "-".
std::string FileStem(const std::string& name, int round, int rounds);

} // namespace robotenv
