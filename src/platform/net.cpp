#include "platform/net.h"

#include <cstring>
#include <netdb.h>

namespace robotenv {

std::string AddressText(uint32_t netOrderAddr) {
    // In network order the first octet is the first byte in memory.
    unsigned char octets[4];
    std::memcpy(octets, &netOrderAddr, sizeof octets);
    return std::to_string(octets[0]) + '.' + std::to_string(octets[1]) + '.' +
           std::to_string(octets[2]) + '.' + std::to_string(octets[3]);
}

uint32_t ParseDottedQuad(const std::string& text) {
    constexpr uint32_t kNone = 0xffffffffu;
    unsigned char octets[4];
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return kNone;
            ++pos;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[pos++] - '0');
            ++digits;
        }
        if (digits == 0 || value > 255)
            return kNone;
        octets[i] = static_cast<unsigned char>(value);
    }
    if (pos != text.size())
        return kNone;
    uint32_t address;
    std::memcpy(&address, octets, sizeof address);
    return address;
}

std::string ErrorDescription(int code) {
    // Codes below zero come from the name resolver, which numbers its errors
    // apart from the system's.
    const char* text = code < 0 ? ::gai_strerror(code) : std::strerror(code);
    return text != nullptr ? text : std::string();
}

} // namespace robotenv
