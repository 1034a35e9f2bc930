// SPDX-License-Identifier: GPL-3.0-or-later
// The check for a display before Qt starts, with the environment the platforms read:
// which platforms it tries, and what its line says when none answers.
#include "cli/display_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zelbrin::cli {
namespace {

class DisplayCheckTest : public ::testing::Test {
protected:
    DisplayCheckTest() {
        runtime_ =
            std::filesystem::temp_directory_path() / ("zelbrin-display-check-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime_);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
            unsetenv(name);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // A plugin for "wayland" (and "zelbrin-test"), whether or not Qt's own is installed.
        setenv("QT_QPA_PLATFORM_PLUGIN_PATH", TestPlugins, 1);
    }
    ~DisplayCheckTest() override {
        if (listener_ >= 0) ::close(listener_);
        std::filesystem::remove_all(runtime_);
    }
    // A Wayland compositor's socket in the runtime folder, as far as connecting goes.
    void listenAs(const char* name) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (runtime_ / name).string();
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener_, 4), 0);
    }
    static constexpr const char* TestPlugins = ZELBRIN_TEST_PLATFORM_PLUGINS;
    static std::string missing(const QString& platform = {}, const QString& display = {},
                               const QString& pluginPath = {}) {
        const DisplayCheck check(platform, display, pluginPath);
        return check.missing() ? check.missing()->toStdString() : std::string("(a display answers)");
    }

    std::filesystem::path runtime_;
    int listener_ = -1;
};

TEST_F(DisplayCheckTest, NeitherX11NorWaylandSaysWhyForBoth) {
    EXPECT_EQ(missing(),
              "no display to open the window on: DISPLAY is not set, and WAYLAND_DISPLAY is not set");
    // Now both variables are set but nobody listens, so each half of the message must change from
    // "not set" to the address that was tried.
    setenv("DISPLAY", ":93", 1);
    setenv("WAYLAND_DISPLAY", "wayland-93", 1);
    EXPECT_EQ(missing(),
              "no display to open the window on: the X11 display ':93' does not answer, and no Wayland "
              "compositor answers at '" +
                  (runtime_ / "wayland-93").string() + "'");
}

TEST_F(DisplayCheckTest, AWaylandCompositorIsEnough) {
    // The X11 display stays dead throughout, so only the Wayland socket can make these checks
    // pass.
    setenv("DISPLAY", ":93", 1);
    listenAs("wayland-0");
    // libwayland's default socket name when WAYLAND_DISPLAY is not set.
    EXPECT_EQ(missing(), "(a display answers)");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(missing(), "(a display answers)");
    EXPECT_EQ(missing(QStringLiteral("wayland-egl")), "(a display answers)");
}

TEST_F(DisplayCheckTest, APlatformAskedForIsTheOnlyOneTried) {
    listenAs("wayland-0");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(missing(QStringLiteral("xcb")), "no display to open the window on: DISPLAY is not set");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    EXPECT_EQ(missing(), "no display to open the window on: DISPLAY is not set");
    // -platform wins over the environment, and a list falls back through its names.
    EXPECT_EQ(missing(QStringLiteral("wayland")), "(a display answers)");
    // The first name fails because DISPLAY is not set, so the answer has to come from the second.
    setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
    EXPECT_EQ(missing(), "(a display answers)");
    // Qt's -display names the X11 display instead of DISPLAY.
    setenv("DISPLAY", ":0", 1);
    // The message names :94 and not :0, which shows that the argument replaced the variable.
    EXPECT_EQ(missing(QStringLiteral("xcb"), QStringLiteral(":94")),
              "no display to open the window on: the X11 display ':94' does not answer");
}

TEST_F(DisplayCheckTest, OtherPlatformsAreLeftToQt) {
    // The list in the last entry passes although its xcb part has no display: one name outside X11
    // and Wayland is enough. The vnc entry carries parameters after its colon.
    for (const char* platform : {"offscreen", "minimal", "vnc:size=800x600", "xcb;offscreen"}) {
        EXPECT_EQ(missing(QString::fromUtf8(platform)), "(a display answers)") << platform;
        setenv("QT_QPA_PLATFORM", platform, 1);
        EXPECT_EQ(missing(), "(a display answers)") << platform;
        unsetenv("QT_QPA_PLATFORM");
    }
}

struct PluginCase {
    const char* platform;     // -platform's value
    const char* environment;  // QT_QPA_PLATFORM's, nullptr for unset
    const char* line;         // what the line says after its start, empty when Qt will do
};

void PrintTo(const PluginCase& c, std::ostream* os) {
    *os << "-platform '" << c.platform << "', QT_QPA_PLATFORM " << (c.environment ? c.environment : "unset");
}

class PlatformPlugins : public DisplayCheckTest, public ::testing::WithParamInterface<PluginCase> {};

// Fault guarded: a platform whose plugin Qt lacks left to Qt, which aborts the program
// with a core (status 134) and its own lines, where the program ends with one line.
TEST_P(PlatformPlugins, APlatformWithoutItsPluginIsOneLine) {
    const PluginCase& c = GetParam();
    if (c.environment != nullptr) setenv("QT_QPA_PLATFORM", c.environment, 1);
    const std::string line = missing(QString::fromUtf8(c.platform));
    if (c.line[0] == '\0') {
        EXPECT_EQ(line, "(a display answers)");
        return;
    }
    EXPECT_THAT(line, ::testing::StartsWith(std::string("no display to open the window on: ") + c.line));
    // The plugins there are, the offscreen one of the widget tests among them.
    EXPECT_THAT(line, ::testing::HasSubstr("offscreen"));
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlatformPlugins,
    ::testing::Values(
        PluginCase{"nonesuch", nullptr, "Qt has no platform plugin 'nonesuch' (it has "},
        PluginCase{"NoneSuch:size=1x1", nullptr, "Qt has no platform plugin 'NoneSuch' (it has "},
        PluginCase{"", "nonesuch", "Qt has no platform plugin 'nonesuch' (it has "},
        PluginCase{"nonesuch;nowhere", nullptr, "Qt has no platform plugin 'nonesuch' or 'nowhere' (it has "},
        PluginCase{"xcb;nonesuch", nullptr, "Qt has no platform plugin 'nonesuch' (it has "},
        // Matched in either case, as Qt matches it; the first of a list that
        // is there is enough; -platform wins over the environment.
        PluginCase{"Offscreen", nullptr, ""}, PluginCase{"nonesuch;offscreen", nullptr, ""},
        PluginCase{"offscreen", "nonesuch", ""}),
    [](const ::testing::TestParamInfo<PluginCase>& info) { return "case" + std::to_string(info.index); });

// Qt's plugin path (-platformpluginpath, else QT_QPA_PLATFORM_PLUGIN_PATH) holds
// plugins of names that Qt's own folders lack.
TEST_F(DisplayCheckTest, APluginIsFoundInThePluginPathGiven) {
    EXPECT_EQ(missing(QStringLiteral("zelbrin-test")), "(a display answers)");
    unsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    EXPECT_THAT(missing(QStringLiteral("zelbrin-test")), ::testing::HasSubstr("'zelbrin-test'"));
    EXPECT_EQ(missing(QStringLiteral("zelbrin-test"), {}, QString::fromUtf8(TestPlugins)),
              "(a display answers)");
}

TEST_F(DisplayCheckTest, XcbAfterAMissingPluginStillSaysWhyX11DoesNotAnswer) {
    EXPECT_THAT(missing(QStringLiteral("nonesuch;xcb")), ::testing::EndsWith("), and DISPLAY is not set"));
}

TEST_F(DisplayCheckTest, AHandedDownWaylandConnectionIsTakenOnTrust) {
    // No compositor listens in this test, so the variable's presence alone must satisfy the check.
    setenv("WAYLAND_SOCKET", "3", 1);
    EXPECT_EQ(missing(QStringLiteral("wayland")), "(a display answers)");
}

}  // namespace
}  // namespace zelbrin::cli
