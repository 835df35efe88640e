// Message boxes owned by the main window, captioned with the application name.
#pragma once

#include <string_view>

namespace robotenv {

enum class BoxIcon { None, Warning, Stop };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // An OK box. It must not block the calling thread nor run a nested event
    // loop: the logic goes on at once and the operator reads it later.
    virtual void inform(std::string_view text, BoxIcon icon) = 0;
    // A Yes/No question with No as the default button; true for Yes.
    virtual bool askYesNo(std::string_view text, BoxIcon icon) = 0;
};

} // namespace robotenv
