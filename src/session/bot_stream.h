// The bot's lines as one stream per connection, and each script's place in
// it. A script's checks look at the lines after its place, those already come
// and those to come; an await that matches moves the place past its line, and
// nothing else does but a login taken. Lines every place has passed are let go.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

// One line of the logged-in bot, without its line end.
struct StreamLine {
    std::string text;
    // The connection it came on, counted by logins from 1.
    std::uint64_t connection = 0;
    // When it came, on the clock the checks read.
    std::int64_t atMs = 0;
};

class BotStream {
  public:
    // The bot's last lines kept for a failed check's report.
    static constexpr std::size_t kLastLines = 5;

    // A place at the end of the stream, as a script that begins now has it.
    // A bot logged in now counts for its first taken login.
    std::uint64_t addPlace();
    void removePlace(std::uint64_t place);

    // A bot has logged in: its connection's lines begin, and every place
    // stands at least at their start. The connection has ended.
    void loggedIn();
    void connectionEnded();
    bool isLoggedIn() const { return loggedIn_; }
    // The logins so far: the number of the last connection that logged in.
    std::uint64_t logins() const { return logins_; }
    // The connection a line check begun now looks at: the one logged in, else
    // the next.
    std::uint64_t watchedConnection() const { return loggedIn_ ? logins_ : logins_ + 1; }

    // A line of the logged-in bot; its number in the stream.
    std::uint64_t append(std::string_view text, std::int64_t atMs);
    // The line appended last; only after one was.
    const StreamLine& lastHeard() const { return last_[(heard_ - 1) % kLastLines]; }

    // The first line after the place, of the connection, that `matches`;
    // none when the place is gone or no held line does.
    struct Found {
        std::uint64_t number = 0;
        const StreamLine* line = nullptr;
    };
    template <class Matches>
    std::optional<Found> find(std::uint64_t place, std::uint64_t connection,
                              Matches matches) const {
        const Place* at = placeOf(place);
        if (at == nullptr)
            return std::nullopt;
        // Lines let go meanwhile are passed over.
        for (std::uint64_t n = std::max(at->cursor, firstHeld_); n < end(); ++n) {
            const StreamLine& line = held_[n - firstHeld_];
            if (line.connection == connection && matches(line))
                return Found{n, &line};
        }
        return std::nullopt;
    }
    // Moves the place past the line.
    void moveAfter(std::uint64_t place, std::uint64_t number);
    // Whether a login or a close has come that the place has not taken yet;
    // takes it. A login taken puts the place at the login.
    bool takeLogin(std::uint64_t place);
    bool takeClose(std::uint64_t place);

    // The last lines of the connection, oldest first: a line of another
    // connection is never shown as this one's.
    std::vector<std::string> lastLines(std::uint64_t connection) const;

    // What the logged-in bot sent after its last line end, as its receive
    // buffer holds it once a receive's lines are taken; a line heard empties
    // it, as its text was that line's start.
    void holdUnended(std::string_view text);
    // The connection's text with no line end; empty for another connection.
    std::string_view unended(std::uint64_t connection) const {
        return connection == unendedConnection_ ? std::string_view(unended_) : std::string_view();
    }

  private:
    struct Place {
        std::uint64_t id = 0;
        // The number of the first line it has not passed.
        std::uint64_t cursor = 0;
        std::uint64_t loginsTaken = 0;
        std::uint64_t closesTaken = 0;
    };

    Place* placeOf(std::uint64_t id);
    const Place* placeOf(std::uint64_t id) const;
    std::uint64_t end() const { return firstHeld_ + held_.size(); }
    void dropPassedLines();

    std::vector<Place> places_;
    std::uint64_t lastPlace_ = 0;
    // The lines a place may still look at; the first is number `firstHeld_`.
    std::deque<StreamLine> held_;
    std::uint64_t firstHeld_ = 0;
    // The number of the current connection's first line.
    std::uint64_t loginLine_ = 0;
    std::uint64_t logins_ = 0;
    bool loggedIn_ = false;
    std::uint64_t closes_ = 0;
    // A ring of the last lines: each slot takes room for the longest line as
    // its first line comes and is reused, so hearing costs no allocation once
    // it is full.
    std::array<StreamLine, kLastLines> last_;
    std::size_t heard_ = 0;
    std::string unended_;
    std::uint64_t unendedConnection_ = 0;
};

} // namespace robotenv
