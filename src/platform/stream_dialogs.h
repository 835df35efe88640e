// Message boxes without a screen: one line each on a stream whose reader may
// fall behind, answered at once.
#pragma once

#include "platform/dialogs.h"
#include "platform/unwaiting_output.h"

#include <string>

namespace robotenv {

class StreamDialogs : public Dialogs {
  public:
    explicit StreamDialogs(UnwaitingOutput& out) : out_(out) {}

    // Boxes with the same text one after another fold into one line.
    void inform(std::string_view text, BoxIcon icon) override;
    // Takes the default button, No.
    bool askYesNo(std::string_view text, BoxIcon icon) override;

    // The line a box with `text` is shown as.
    static std::string Line(std::string_view text);

  private:
    UnwaitingOutput& out_;
};

} // namespace robotenv
