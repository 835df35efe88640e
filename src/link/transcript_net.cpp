/*
 * Passes each send and receive on to the wrapped socket layer and records in the transcript, by
 * direction, the bytes that call actually moved.
 */
#include "link/transcript_net.h"

namespace robotenv {

int TranscriptNet::send(Socket s, const char* data, int len) {
    const int result = net_.send(s, data, len);
    // A failed call or one of zero bytes records nothing.
    if (result > 0)
        transcript_.record(kToBot, std::string_view(data, static_cast<std::size_t>(result)));
    return result;
}

int TranscriptNet::recv(Socket s, char* buf, int len) {
    const int result = net_.recv(s, buf, len);
    if (result > 0)
        transcript_.record(kFromBot, std::string_view(buf, static_cast<std::size_t>(result)));
    return result;
}

} // namespace robotenv
