/*
 * OnEditEnter takes a context and does nothing with it.
 */
#include "console/console.h"

#include "shell/context.h"

namespace robotenv {

void OnEditEnter(Context&) {}

} // namespace robotenv
