/*
 * Prints the application name on one line and exits with status 0.
 */
#include "shell/context.h"

#include <cstdio>

int main() {
    std::printf("%s\n", robotenv::szAppName);
    return 0;
}
