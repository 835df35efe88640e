// Message boxes without a screen: one line each on a stream, answered at once.
#pragma once

#include "platform/dialogs.h"

#include <cstdio>

namespace robotenv {

class StreamDialogs : public Dialogs {
  public:
    explicit StreamDialogs(std::FILE* out) : out_(out) {}

    void inform(std::string_view text, BoxIcon icon) override;
    // Takes the default button, No.
    bool askYesNo(std::string_view text, BoxIcon icon) override;

  private:
    std::FILE* out_;
};

} // namespace robotenv
