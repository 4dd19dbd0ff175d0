// The real window under Xvfb (scripts/window-test): keys sent with xdotool
// move the sticks, the side panel agrees with the inputs, and the window
// shows the same screen image as the headless run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

TEST(Window, KeysPanelAndScreenAgreeWithHeadless) {
    if (std::string(TARVIX_EMU).empty()) GTEST_SKIP() << "emulator not built";
    std::string cmd = "'" TARVIX_SOURCE_DIR "/scripts/window-test' '" TARVIX_EMU "' 2>&1";
    int st = system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    if (WEXITSTATUS(st) == 77) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not installed";
    EXPECT_EQ(WEXITSTATUS(st), 0);
}
