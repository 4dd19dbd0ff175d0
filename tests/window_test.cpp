// The real window under Xvfb (scripts/window-test): keys sent with xdotool
// move the sticks, the side panel agrees with the inputs, a touch lands where
// it would on the transmitter, and the window shows the same screen image as
// the headless run; once at the default size and once at --scale 2, where
// every screen pixel must show as a crisp 2 x 2 block.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {
void run_window_test(int scale) {
    if (std::string(TARVIX_EMU).empty()) GTEST_SKIP() << "emulator not built";
    std::string cmd =
        "'" TARVIX_SOURCE_DIR "/scripts/window-test' '" TARVIX_EMU "' 0 " + std::to_string(scale) + " 2>&1";
    int st = system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    if (WEXITSTATUS(st) == 77) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not installed";
    EXPECT_EQ(WEXITSTATUS(st), 0);
}
}  // namespace

TEST(Window, KeysPanelAndScreenAgreeWithHeadless) {
    run_window_test(1);
}

TEST(Window, ScaledWindowShowsCrispPixelsAndScalesTouchBack) {
    run_window_test(2);
}
