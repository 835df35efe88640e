// The wire transcript: every byte exchanged with the bot, one line per
// receive or send, written out as it happens.
#pragma once

#include "platform/files.h"
#include "protocol/wire_tap.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace robotenv {

// Bytes from the bot, and bytes to it.
inline constexpr char kFromBot = '<';
inline constexpr char kToBot = '>';
// A fault of the wire begins or ends.
inline constexpr char kWireMark = '#';

// The bytes with CR, LF, backslash and every byte outside 32 to 126 written as
// \r, \n, \\ and \xHH.
std::string EscapeBytes(std::string_view bytes);

// One transcript line without its line end: the seconds with three decimals,
// a space, the direction, a space and the bytes as EscapeBytes writes them.
std::string TranscriptLine(double seconds, char direction, std::string_view bytes);

// The bytes as the transcript shows them: the password's as '*', but for line
// ends and editing bytes, which tell nothing of it.
std::string ShownBytes(std::string_view bytes, PasswordBytes password);

// What the session tells its tap, written to a file.
class Transcript : public WireTap {
  public:
    // The seconds count from here.
    Transcript() : start_(std::chrono::steady_clock::now()) {}
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Opens the file for appending; false with the system's reason in `error`.
    bool open(const std::string& path, std::string& error);
    // Why the transcript stopped short (a full disk): its last line could not
    // be written, and it ends with the one before. Empty while it holds all.
    std::string failure() const { return file_ != nullptr ? file_->failure() : std::string(); }

    // One line each, flushed at once; nothing while no file is open.
    void fromBot(std::string_view bytes, PasswordBytes password) override {
        record(kFromBot, bytes, password);
    }
    void toBot(std::string_view bytes, PasswordBytes password) override {
        record(kToBot, bytes, password);
    }
    // A fault of the wire begins or ends: "split 1 3 begins".
    void wireMark(std::string_view what) { record(kWireMark, what, {}); }

  private:
    void record(char direction, std::string_view bytes, PasswordBytes password);

    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<AppendedLines> file_;
};

} // namespace robotenv
