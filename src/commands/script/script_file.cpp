/*
 * Gives a running script its file and its variables. ReadScript turns a script's name into a path,
 * reads the file whole through ReadWholeFile, and on failure leaves the text for the box in
 * `message`. VariableValue reads the chat's current state each time it is called.
 */
#include "commands/script/script_file.h"

#include "core/format.h"
#include "platform/files.h"
#include "session/chat.h"

namespace robotenv {

namespace {

// The longest text of the box for a script that cannot be opened.
constexpr std::size_t kMaxOpenErrorText = 2047;

} // namespace

std::string VariableValue(const Chat& chat, ScriptVariable variable) {
    switch (variable) {
    case ScriptVariable::Users:
        return std::to_string(chat.userCount());
    case ScriptVariable::Channel:
        return chat.channel();
    case ScriptVariable::BotName:
        return chat.botName();
    }
    // Only a value outside the listed enumerators reaches here; it yields empty text.
    return {};
}

bool ReadScript(const std::string& scriptName, std::string& text, std::string& message,
                const std::string& directory) {
    // An absolute name, or no directory, is used as given; "a.txt" in "/srv" becomes "/srv/a.txt".
    const std::string path = directory.empty() || scriptName.starts_with('/')
                                 ? scriptName
                                 : directory + "/" + scriptName;
    std::string error;
    switch (ReadWholeFile(path, kMaxScriptFile, text, error)) {
    case FileRead::Done:
        return true;
    case FileRead::TooLarge:
        // Replaces whatever ReadWholeFile left in `error`; 1 MiB is kMaxScriptFile.
        error = "file is larger than 1 MiB";
        break;
    case FileRead::Unopened:
        break;
    }
    // The name is cut at 256 characters, so a long name cannot push the reason out of the message.
    message = FormatN(kMaxOpenErrorText, "Unable to open script %.256s: %s", scriptName.c_str(),
                      error.c_str());
    return false;
}

} // namespace robotenv
