// Lines for a reader that must get every one of them, such as the run's
// records read by the suite that started the server: gathered as they come
// and written in one go when the server is about to wait, or at once when
// asked; the writer waits for the reader rather than drop a line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace robotenv {

class RecordOutput {
  public:
    // Takes `fd` over: it closes with this.
    explicit RecordOutput(int fd) : fd_(fd) {}
    ~RecordOutput();
    RecordOutput(const RecordOutput&) = delete;
    RecordOutput& operator=(const RecordOutput&) = delete;

    void writeLine(std::string_view line);
    // Everything gathered goes out. A reader that has gone, or a file that
    // takes no more, is given nothing more, and nothing is kept for it; a
    // file ends with its last whole record.
    void flush();
    // Why the records could not all be written; empty while they were.
    const std::string& failure() const { return failure_; }

  private:
    int fd_;
    std::string gathered_;
    std::string failure_;
};

// The file made anew, or with `path` "-", descriptor 3 as the caller opened
// it. None when it cannot be written; `error` then says why.
std::unique_ptr<RecordOutput> OpenRecordOutput(const std::string& path, std::string& error);

} // namespace robotenv
