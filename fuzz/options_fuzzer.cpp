// The command line through the option parsing: the input is the argument list,
// its arguments separated by zero bytes (which no argument can hold).
#include "fuzz_check.h"

#include "app/options.h"
#include "session/flood_limit.h"

#include <algorithm>
#include <climits>

namespace robotenv::fuzz {

namespace {

std::vector<std::string> SplitArguments(std::string_view data) {
    std::vector<std::string> args;
    if (data.empty())
        return args;
    std::size_t start = 0;
    for (std::size_t zero; (zero = data.find('\0', start)) != std::string_view::npos;
         start = zero + 1)
        args.emplace_back(data.substr(start, zero - start));
    args.emplace_back(data.substr(start));
    return args;
}

// The words of the classic command line: every argument but the server's own
// "--" options and the values they take from the next argument.
std::vector<std::string> ClassicWords(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0)
            words.push_back(a);
        else if (TakesValue(a))
            ++i;
    }
    return words;
}

void Check(const std::vector<std::string>& args) {
    const ParsedOptions parsed = ParseOptions(args);
    FUZZ_CHECK((parsed.action == OptionsAction::Invalid) == !parsed.error.empty());
    if (parsed.action != OptionsAction::Run)
        return;
    const Options& o = parsed.options;
    FUZZ_CHECK(o.port >= 0 && o.port <= 65535);
    FUZZ_CHECK(o.antiIdleSeconds >= 1 && o.antiIdleSeconds <= INT_MAX / 1000);
    // The wire's faults and the flood limit are only ever ones a script could name.
    if (o.net.shape && o.net.shape->kind == NetFault::Kind::Split)
        FUZZ_CHECK(o.net.shape->first >= 1 && o.net.shape->first <= o.net.shape->second);
    if (o.net.lag)
        FUZZ_CHECK(o.net.lag->second <= o.net.lag->first);
    FloodLimit limit;
    std::string why;
    FUZZ_CHECK(o.flood.empty() || ReadFloodLimit(o.flood, limit, why));
    const std::vector<std::string> words = ClassicWords(args);
    // The short ways of asking for help or the version never start a server.
    for (const std::string& w : words)
        FUZZ_CHECK(w != "-h" && w != "-help" && w != "-?" && w != "-version");
    bool debug = false;
    for (const std::string& w : words)
        debug = debug || w.find("-debug") != std::string::npos;
    FUZZ_CHECK(o.debug == (debug ? 1 : 0));
    // "-script" as a word of its own, the first mention of it, names the
    // next word, whatever that word holds but a double quote.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].find("-script") == std::string::npos)
            continue;
        if (words[i] == "-script" && i + 1 < words.size() && !words[i + 1].empty() &&
            words[i + 1].find('"') == std::string::npos)
            FUZZ_CHECK_SAYING(o.loginScript == words[i + 1], EscapeBytes(o.loginScript));
        break;
    }
    if (std::none_of(words.begin(), words.end(),
                     [](const std::string& w) { return w.find("-script") != std::string::npos; }))
        FUZZ_CHECK(o.loginScript.empty());
}

} // namespace

} // namespace robotenv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    robotenv::fuzz::Check(robotenv::fuzz::SplitArguments(input));
    (void)robotenv::Usage(input.substr(0, input.find('\0')));
    return 0;
}
