/*
 * Checks DisplayAvailable against combinations of QT_QPA_PLATFORM and DISPLAY. The fixture saves
 * both variables before each case and puts them back or unsets them afterwards, so no case's
 * settings leak into other tests. An unset or empty DISPLAY, a local display number that does not
 * answer, and unparsable text all give false. A chosen platform or a display on another host is
 * accepted.
 */
#include "platform/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace robotenv {
namespace {

// Sets the display variables for one case and puts the old ones back.
class DisplayEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kNames)
            if (const char* v = std::getenv(name))
                saved_[name] = v;
    }
    void TearDown() override {
        for (const char* name : kNames) {
            // A variable that was absent at SetUp is unset again, so a case that set it leaves no
            // trace.
            if (saved_.count(name))
                ::setenv(name, saved_[name].c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    void set(const char* platform, const char* display) {
        // A null argument unsets the variable rather than setting it empty, so NoDisplayNamed can
        // test unset and empty as separate cases.
        platform ? ::setenv("QT_QPA_PLATFORM", platform, 1) : ::unsetenv("QT_QPA_PLATFORM");
        display ? ::setenv("DISPLAY", display, 1) : ::unsetenv("DISPLAY");
    }

    static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY"};
    std::map<std::string, std::string> saved_;
};

TEST_F(DisplayEnvironment, NoDisplayNamed) {
    set(nullptr, nullptr);
    EXPECT_FALSE(DisplayAvailable());
    set(nullptr, "");
    EXPECT_FALSE(DisplayAvailable());
}

TEST_F(DisplayEnvironment, LocalDisplayThatDoesNotAnswer) {
    set(nullptr, ":4711");
    EXPECT_FALSE(DisplayAvailable());
    set(nullptr, "unix:4711.0");
    EXPECT_FALSE(DisplayAvailable());
    set(nullptr, "garbage");
    EXPECT_FALSE(DisplayAvailable());
}

TEST_F(DisplayEnvironment, ChosenPlatformOrRemoteDisplayIsTakenAsGiven) {
    set("offscreen", nullptr);
    EXPECT_TRUE(DisplayAvailable());
    set(nullptr, "remotehost:10.0");
    EXPECT_TRUE(DisplayAvailable());
}

} // namespace
} // namespace robotenv
