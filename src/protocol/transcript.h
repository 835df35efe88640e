// The wire transcript: every byte exchanged with the bot, one line per
// receive or send, written out as it happens.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace robotenv {

// Bytes from the bot, and bytes to it.
inline constexpr char kFromBot = '<';
inline constexpr char kToBot = '>';

// The bytes with CR, LF, backslash and every byte outside 32 to 126 written as
// \r, \n, \\ and \xHH.
std::string EscapeBytes(std::string_view bytes);

// One transcript line without its line end: the seconds with three decimals,
// a space, the direction, a space and the bytes as EscapeBytes writes them.
std::string TranscriptLine(double seconds, char direction, std::string_view bytes);

class Transcript {
  public:
    // The seconds count from here.
    Transcript() : start_(std::chrono::steady_clock::now()) {}
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Opens the file for appending; false with the system's reason in `error`.
    bool open(const std::string& path, std::string& error);
    // One line, flushed at once; nothing while no file is open.
    void record(char direction, std::string_view bytes);

  private:
    std::chrono::steady_clock::time_point start_;
    std::FILE* file_ = nullptr;
};

} // namespace robotenv
