// Where a connection stands in the login dialogue.
#pragma once

namespace robotenv {

enum class LoginState {
    // No bot, or its selector byte has not come yet.
    AwaitingSelector,
    NeedName,
    NeedPassword,
    LoggedIn,
};

} // namespace robotenv
