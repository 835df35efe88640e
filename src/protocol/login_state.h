#pragma once

namespace robotenv {

enum LoginState : int {
    BL_NOTIN = 0,
    BL_NEEDNAME = 1,
    BL_NEEDPASS = 2,
    BL_LOGGEDIN = 3,
};

} // namespace robotenv
