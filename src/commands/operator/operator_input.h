// The operator console without a window: each line of text stands for choosing
// an event in the command list and pressing Enter in the edit line, or for
// ticking the "Multi-channel" box.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

struct OperatorEvent;

// The check box as a line names it: "Multi-channel on" or "Multi-channel off".
inline constexpr std::string_view kMultiChannel = "Multi-channel";
inline constexpr std::string_view kOn = "on";
inline constexpr std::string_view kOff = "off";
inline constexpr std::string_view kMultiChannelOn = "Multi-channel on";
inline constexpr std::string_view kMultiChannelOff = "Multi-channel off";

struct OperatorLine {
    enum Kind { Event, MultiChannelOn, MultiChannelOff, Unknown };
    Kind kind = Unknown;
    // For Event: the event and the edit line's text.
    const OperatorEvent* event = nullptr;
    std::string_view text;
};

// A line begins with an event's label, letter case ignored; one space ends the
// label and the rest of the line, exactly as it stands, is the text.
OperatorLine ParseOperatorLine(std::string_view line);

} // namespace robotenv
