/*
 * Wraps a Net so that each connection's received chunks and sent bytes go to the transcript with
 * the password starred. accept gives each new socket a LoginMirror and close drops it. recv passes
 * each chunk through the mirror, which follows the login stage and the echo state and prepares a
 * starred copy of the echo. send then writes that copy in place of the bytes sent when they match
 * the echo exactly. Sockets without a mirror are recorded as they are.
 */
#include "protocol/transcript_net.h"

#include "protocol/wire.h"

#include <vector>

namespace robotenv {

namespace {

// Line ends and editing bytes stay readable; they tell nothing of the password.
bool IsShownAsIs(char c) {
    return c == '\r' || c == '\n' || c == kErase || c == kEchoToggle || c == kLineKill;
}

} // namespace

// The echo buffers are cleared first, so a send after this chunk never compares against an older
// echo; once Done, chunks pass unchanged.
std::string TranscriptNet::LoginMirror::take(std::string_view chunk) {
    std::string shown(chunk);
    echoSent.clear();
    echoShown.clear();
    if (stage == Stage::Done)
        return shown;
    // The chunk edited as the receive path edits it, each kept byte with its
    // place in the chunk.
    std::vector<std::size_t> kept;
    // Editing stops at the first NUL byte; bytes after it are neither kept nor echoed.
    for (std::size_t i = 0; i < chunk.size() && chunk[i] != '\0'; ++i) {
        if (chunk[i] == kErase) {
            if (!kept.empty())
                kept.pop_back();
        } else if (chunk[i] == kEchoToggle) {
            echo = !echo;
        } else if (chunk[i] == kLineKill) {
            kept.clear();
        } else {
            kept.push_back(i);
        }
    }
    // With echo off, echoSent stays empty and send records what it sends unchanged.
    if (echo) {
        for (std::size_t i : kept)
            echoSent += chunk[i];
        echoShown = echoSent;
    }
    // The first chunk is taken as the selector and passed through whole.
    if (stage == Stage::Selector) {
        stage = Stage::Name;
        return shown;
    }
    // Everything from where the password begins to its line feed is hidden,
    // erased bytes included.
    std::size_t from = stage == Stage::Password ? 0 : chunk.size();
    std::size_t to = chunk.size();
    for (std::size_t k = 0; k < kept.size() && stage != Stage::Done; ++k) {
        const std::size_t i = kept[k];
        // k indexes echoShown because it was built from kept in the same order, so the starred
        // bytes are the password's bytes as the server echoes them.
        if (stage == Stage::Password && !IsShownAsIs(chunk[i]) && !echoShown.empty())
            echoShown[k] = '*';
        if (chunk[i] != '\n')
            continue;
        if (stage == Stage::Name) {
            stage = Stage::Password;
            from = i + 1;
        } else {
            stage = Stage::Done;
            to = i;
        }
    }
    for (std::size_t i = from; i < to; ++i)
        if (!IsShownAsIs(shown[i]))
            shown[i] = '*';
    return shown;
}

Socket TranscriptNet::accept(Socket s, SockAddrIn& peer) {
    const Socket accepted = net_.accept(s, peer);
    // Only accepted connections get a mirror, so the listener's work is never followed.
    if (accepted != INVALID_SOCKET)
        logins_[accepted] = LoginMirror{};
    return accepted;
}

int TranscriptNet::close(Socket s) {
    // Erasing first means a socket number reused after close starts a fresh login.
    logins_.erase(s);
    return net_.close(s);
}

int TranscriptNet::send(Socket s, const char* data, int len) {
    const int result = net_.send(s, data, len);
    // Failures and zero-byte results are passed back without a transcript line.
    if (result <= 0)
        return result;
    std::string_view sent(data, static_cast<std::size_t>(result));
    auto login = logins_.find(s);
    if (login != logins_.end() && !login->second.echoSent.empty()) {
        LoginMirror& mirror = login->second;
        // The echo comes right after its chunk, before anything it causes.
        if (sent == mirror.echoSent)
            sent = mirror.echoShown;
        mirror.echoSent.clear();
    }
    transcript_.record(kToBot, sent);
    return result;
}

int TranscriptNet::recv(Socket s, char* buf, int len) {
    const int result = net_.recv(s, buf, len);
    if (result <= 0)
        return result;
    std::string_view chunk(buf, static_cast<std::size_t>(result));
    auto login = logins_.find(s);
    if (login == logins_.end())
        transcript_.record(kFromBot, chunk);
    else
        transcript_.record(kFromBot, login->second.take(chunk));
    return result;
}

} // namespace robotenv
