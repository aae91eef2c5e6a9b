// The burner's start-up drives the skin engine through its own interface.
#include "burner/app/qt/burner_skin_engine.h"
#include "skin/skin_engine.h"

#include "burner_window_support.h"

#include <gtest/gtest.h>

// Checks that BurnerSkinEngine, driven only through a SkinEngine reference, starts the engine and
// loads skin resource 129, and that a second Shutdown of the stopped engine returns 0.
TEST(BurnerSkinEngine, TheBurnersStartUpDrivesTheEngineThroughItsInterface) {
    burnerqt::App();
    BurnerSkinEngine engine;
    SkinEngine& startUp = engine;
    EXPECT_NE(startUp.Start(), 0);
    EXPECT_EQ(startUp.LoadSkinFromResource(nullptr, 129, "RT_SKINMAGIC"), 1);
    EXPECT_TRUE(skin::IsStarted());
    EXPECT_EQ(startUp.Shutdown(), 1);
    EXPECT_FALSE(skin::IsStarted());
    EXPECT_EQ(startUp.Shutdown(), 0);
}
