#include "app/qt/app.h"
#include "app/suite/test_command.h"

#include <string_view>

int main(int argc, char** argv) {
    // "test" is the suite runner only as the first word: a server's options
    // and words keep their meaning everywhere else.
    if (argc > 1 && std::string_view(argv[1]) == "test")
        return robotenv::RunTestCommand(std::vector<std::string>(argv + 2, argv + argc), argv[0]);
    return robotenv::RunApp(argc, argv);
}
