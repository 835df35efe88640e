/*
 * Turns each exchanged chunk into one timestamped, escaped text line and appends it to a file.
 * record hides the password range with ShownBytes, puts the elapsed seconds and the direction in
 * front through TranscriptLine, and hands the line to the open AppendedLines; until open succeeds
 * nothing is written.
 */
#include "protocol/transcript.h"

#include "protocol/wire.h"

namespace robotenv {

std::string EscapeBytes(std::string_view bytes) {
    std::string line;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r') {
            line += "\\r";
        } else if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\\') {
            line += "\\\\";
        } else if (byte < 32 || byte > 126) {
            // Five bytes hold the four characters of \xHH and the terminator, so a byte of 200
            // becomes \xc8.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            line += hex;
        } else {
            line += c;
        }
    }
    return line;
}

std::string TranscriptLine(double seconds, char direction, std::string_view bytes) {
    char head[32];
    std::snprintf(head, sizeof head, "%.3f %c ", seconds, direction);
    return head + EscapeBytes(bytes);
}

std::string ShownBytes(std::string_view bytes, PasswordBytes password) {
    std::string shown(bytes);
    // The range is clipped to the text: from 2 to 10 over a 5-byte chunk stars bytes 2, 3 and 4,
    // and an empty range (from equal to to) stars none.
    for (std::size_t i = password.from; i < password.to && i < shown.size(); ++i) {
        const char c = shown[i];
        if (c != '\r' && c != '\n' && c != kErase && c != kEchoToggle && c != kLineKill)
            shown[i] = '*';
    }
    return shown;
}

bool Transcript::open(const std::string& path, std::string& error) {
    std::unique_ptr<AppendedLines> file = AppendedLines::Open(path, error);
    if (file == nullptr)
        return false;
    file_ = std::move(file);
    return true;
}

void Transcript::record(char direction, std::string_view bytes, PasswordBytes password) {
    if (file_ == nullptr)
        return;
    // Seconds count from construction, not from open, on a steady clock that wall-clock changes do
    // not move.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    std::string line = TranscriptLine(elapsed.count(), direction, ShownBytes(bytes, password));
    // A write that fails (a full disk) costs the transcript, never the session.
    file_->writeLine(line);
}

} // namespace robotenv
