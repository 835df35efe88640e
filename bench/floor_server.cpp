// The floor the benchmarks compare robotenv against: the least work a server on
// this machine can do to answer a bot. One thread, one poll loop, no logging;
// it reads as much as the socket holds and answers all complete lines of a read
// in one write. It speaks the login dialogue and answers "/whoami" and "/time"
// with the very bytes robotenv sends, so the load client cannot tell the two
// apart.
//
//   floor_server --port N [--stream TEXT]
//
// With --stream it sends TEXT and CR LF to a logged-in bot again and again, one
// write per line as robotenv sends each line: the floor of the script and
// operator streams.

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kBanner =
    "\r\n\r\nEnter your account name and password.\r\n"
    "Use 'guest' if you want to chat but do not have an account.\r\n"
    "Use 'anonymous' if you only want to issue queries.\r\n"
    "Username:";
constexpr std::string_view kChannelLine = "1007 CHANNEL \"Public Chat 1\"\r\n";
constexpr std::string_view kTimeLine = "1018 INFO \"Current system time: none\"\r\n";
constexpr std::size_t kMaxName = 15;
constexpr std::size_t kReadSize = 64 * 1024;
// Stop reading from a bot that does not take its replies; go on once it has.
constexpr std::size_t kOutputHighWater = 1024 * 1024;

enum class Stage { Selector, Name, Password, LoggedIn };

struct Bot {
    int fd = -1;
    Stage stage = Stage::Selector;
    bool echo = true;
    std::string name;
    std::string input;        // the start of a line not yet complete
    std::string output;       // replies the socket has not taken yet
    std::size_t streamed = 0; // bytes of the current stream line already sent
};

struct Floor {
    std::string streamLine; // with its CR LF; empty when not streaming
    std::vector<char> chunk = std::vector<char>(kReadSize);
    std::vector<Bot> bots;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

void Answer(Bot& bot, std::string_view line) {
    switch (bot.stage) {
    case Stage::Selector:
        break;
    case Stage::Name:
        bot.name = std::string(line.substr(0, kMaxName));
        bot.output += "Password:";
        bot.stage = Stage::Password;
        break;
    case Stage::Password:
        bot.output += "\r\n2010 NAME ";
        bot.output += bot.name;
        bot.output += "\r\n";
        bot.output += kChannelLine;
        bot.stage = Stage::LoggedIn;
        break;
    case Stage::LoggedIn:
        if (!line.starts_with('/'))
            break;
        line.remove_prefix(1);
        if (StartsWithNoCase(line, "whoami")) {
            bot.output += "1018 INFO \"You are ";
            bot.output += bot.name;
            bot.output += ", logged in through a gateway,\"\r\n"
                          "1018 INFO \"and are currently in channel \"Public Chat 1\".\"\r\n";
        } else if (StartsWithNoCase(line, "time")) {
            bot.output += kTimeLine;
        }
        break;
    }
}

// Takes the echo toggles out of a chunk in place and returns what is left. The
// load client never sends erase or line kill, so the floor does not edit them.
std::size_t ApplyEchoToggles(Bot& bot, char* chunk, std::size_t length) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (chunk[i] == 4)
            bot.echo = !bot.echo;
        else
            chunk[kept++] = chunk[i];
    }
    return kept;
}

// False when the bot is gone.
bool Flush(Bot& bot) {
    while (!bot.output.empty()) {
        ssize_t n = send(bot.fd, bot.output.data(), bot.output.size(), MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        bot.output.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

// One write per line until the socket is full. False when the bot is gone.
bool Stream(const std::string& streamLine, Bot& bot) {
    for (;;) {
        ssize_t n = send(bot.fd, streamLine.data() + bot.streamed, streamLine.size() - bot.streamed,
                         MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        bot.streamed = (bot.streamed + static_cast<std::size_t>(n)) % streamLine.size();
    }
}

// False when the bot is gone.
bool Receive(Floor& floor, Bot& bot) {
    std::vector<char>& chunk = floor.chunk;
    ssize_t n = recv(bot.fd, chunk.data(), chunk.size(), 0);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (n == 0)
        return false;
    std::size_t kept = ApplyEchoToggles(bot, chunk.data(), static_cast<std::size_t>(n));
    if (bot.echo)
        bot.output.append(chunk.data(), kept);
    if (bot.stage == Stage::Selector) {
        // The selector chunk is discarded whole, as robotenv does.
        if (kept == 0 || chunk[0] != 3)
            return false;
        bot.output += kBanner;
        bot.stage = Stage::Name;
        return Flush(bot);
    }
    bot.input.append(chunk.data(), kept);
    std::size_t start = 0;
    for (std::size_t lf; (lf = bot.input.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string_view line(bot.input.data() + start, lf - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        Answer(bot, line);
    }
    bot.input.erase(0, start);
    return Flush(bot);
}

void Greet(Bot& bot, const sockaddr_in& peer) {
    const auto* a = reinterpret_cast<const unsigned char*>(&peer.sin_addr.s_addr);
    char text[64];
    std::snprintf(text, sizeof text, "Connection from [%d.%d.%d.%d]", a[0], a[1], a[2], a[3]);
    bot.output = text;
    Flush(bot);
}

int Listen(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        std::perror("floor_server: listen");
        std::exit(1);
    }
    return fd;
}

void Accept(int listener, std::vector<Bot>& bots) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK);
    if (fd < 0)
        return;
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bots.emplace_back().fd = fd;
    Greet(bots.back(), peer);
}

short EventsFor(const Floor& floor, const Bot& bot) {
    short events = 0;
    if (bot.output.size() < kOutputHighWater)
        events |= POLLIN;
    if (!bot.output.empty() || (bot.stage == Stage::LoggedIn && !floor.streamLine.empty()))
        events |= POLLOUT;
    return events;
}

bool Serve(Floor& floor, Bot& bot, short revents) {
    if (revents & (POLLERR | POLLNVAL))
        return false;
    if ((revents & POLLIN) && !Receive(floor, bot))
        return false;
    if (revents & POLLOUT) {
        if (!Flush(bot))
            return false;
        if (bot.output.empty() && bot.stage == Stage::LoggedIn && !floor.streamLine.empty())
            return Stream(floor.streamLine, bot);
    }
    return !(revents & POLLHUP) || (revents & POLLIN);
}

} // namespace

int main(int argc, char** argv) {
    Floor floor;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view option = argv[i];
        if (option == "--port")
            port = std::atoi(argv[i + 1]);
        else if (option == "--stream")
            floor.streamLine = std::string(argv[i + 1]) + "\r\n";
    }
    if (port <= 0) {
        std::fprintf(stderr, "usage: floor_server --port N [--stream TEXT]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = Listen(port);
    std::vector<Bot>& bots = floor.bots;
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign(1, pollfd{listener, POLLIN, 0});
        for (const Bot& bot : bots)
            fds.push_back(pollfd{bot.fd, EventsFor(floor, bot), 0});
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return 1;
        for (std::size_t i = bots.size(); i-- > 0;) {
            if (fds[i + 1].revents == 0 || Serve(floor, bots[i], fds[i + 1].revents))
                continue;
            close(bots[i].fd);
            bots.erase(bots.begin() + static_cast<long>(i));
        }
        if (fds[0].revents & POLLIN)
            Accept(listener, bots);
    }
}
