#include "commands/operator/console.h"

#include "commands/operator/events.h"
#include "session/context.h"
#include "session/log.h"
#include "session/transmit.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace robotenv {

namespace {

// The edit line is read as into a buffer with room for the terminator.
constexpr int kInputBound = kEditLineLength + 1;

// The entry selected when a console opens: Information, the sixth in the
// sorted list.
constexpr int kDefaultSelection = 5;

const OperatorEvent* SelectedEvent(const ComboBox& list) {
    int selection = list.curSel();
    int code = selection == -1 ? -1 : list.itemData(selection);
    return FindOperatorEvent(code == -1 ? kTalkEventCode : code);
}

// Of a pasted text that spans several lines only the first is taken, as a
// one-line edit control keeps it: a line break would otherwise split the
// protocol line the bot receives in two.
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// What the status bar says of an event dropped for a missing field; the
// event log and the bot see nothing of it.
void SayDropped(Context& ctx, const OperatorEvent& event) {
    if (ctx.controls.statusBar == nullptr)
        return;
    ctx.controls.statusBar->say(std::string(event.label) + " needs " + std::string(event.fields) +
                                ": nothing was sent");
}

// The text the event reads: the first line of what was typed, or none.
std::string EventText(const OperatorEvent& event, std::string_view typed) {
    return std::string(event.readsText() ? FirstLine(typed) : std::string_view());
}

// Logs and sends what the event left in the line buffer, as it asked.
void Emit(Context& ctx, Ending ending) {
    if (ending != Ending::Common)
        return;
    Log(ctx, ctx.lineBuffer);
    // Only protocol lines go to the bot; other raw text is a note in the log.
    if (!ctx.lineBuffer.empty() && std::isdigit(static_cast<unsigned char>(ctx.lineBuffer[0])))
        Transmit(ctx, ctx.lineBuffer);
}

void Finish(Context& ctx, const OperatorEvent& event, Ending ending) {
    if (ending == Ending::Keep) {
        SayDropped(ctx, event);
        return;
    }
    // What an earlier event left there is no longer news.
    if (ctx.controls.statusBar != nullptr)
        ctx.controls.statusBar->clear();
    if (ending == Ending::Done)
        return;
    Emit(ctx, ending);
    ctx.controls.edit->setText("");
}

} // namespace

void FillCommandList(Context& ctx) {
    ComboBox* list = ctx.controls.commandList;
    for (const OperatorEvent& row : kOperatorEvents) {
        int pos = list->addString(row.label);
        if (pos < 0 && ctx.dialogs != nullptr)
            ctx.dialogs->inform("Unable to load commands into list box", BoxIcon::None);
        bool attached = list->setItemData(pos, row.code);
        if (!attached && ctx.dialogs != nullptr)
            ctx.dialogs->inform("Unable to set associated values for commands", BoxIcon::None);
        if (ctx.debug)
            LogF(ctx, "DEBUG: Adding \"%.*s\" (code %d); returned %d and %d",
                 static_cast<int>(row.label.size()), row.label.data(), row.code, pos,
                 attached ? 1 : 0);
    }
    list->setCurSel(kDefaultSelection);
}

void PerformOperatorEvent(Context& ctx, const OperatorEvent& event, std::string_view typed) {
    const std::string text = EventText(event, typed);
    const Ending ending = event.perform(ctx, text);
    Finish(ctx, event, ending);
    if (ending != Ending::Keep && ctx.recorder != nullptr)
        ctx.recorder->operatorEvent(event.label, text);
}

bool PlayOperatorEvent(Context& ctx, const OperatorEvent& event, std::string_view text) {
    const Ending ending = event.perform(ctx, EventText(event, text));
    Emit(ctx, ending);
    return ending != Ending::Keep;
}

std::string_view ExpectedText(const Context& ctx) {
    const ComboBox& list = *ctx.controls.commandList;
    if (list.curSel() == -1)
        return {};
    const OperatorEvent* event = SelectedEvent(list);
    if (event == nullptr)
        return {};
    return event->readsText() ? event->fields : kNoTextNeeded;
}

void OnEditEnter(Context& ctx) {
    const OperatorEvent* event = SelectedEvent(*ctx.controls.commandList);
    if (event == nullptr)
        return;
    // The events that need no typed text leave it unread.
    PerformOperatorEvent(ctx, *event,
                         event->readsText() ? ctx.controls.edit->text(kInputBound) : std::string());
}

} // namespace robotenv
