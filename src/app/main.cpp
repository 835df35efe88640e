#include "app/qt/app.h"
#include "app/suite/test_command.h"

#include <string_view>

int main(int argc, char** argv) {
    // "test" is the suite runner only as the first word: a server's options
    // and words keep their meaning everywhere else.
    if (argc > 1 && std::string_view(argv[1]) == "test")
        return robotenv::RunTestCommand(
            std::vector<std::string>(argv + 2, argv + argc),
            [program = std::string(argv[0])](const std::vector<std::string>& args) {
                std::vector<std::string> words = {program};
                words.insert(words.end(), args.begin(), args.end());
                std::vector<char*> pointers;
                for (std::string& word : words)
                    pointers.push_back(word.data());
                pointers.push_back(nullptr);
                int count = static_cast<int>(words.size());
                return robotenv::RunApp(count, pointers.data());
            });
    return robotenv::RunApp(argc, argv);
}
