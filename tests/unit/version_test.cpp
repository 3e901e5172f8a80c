#include <gtest/gtest.h>

#include "version.h"

TEST(Version, HasFourParts) {
    std::string v = TEMBROLA_VERSION_TEXT;
    EXPECT_EQ(3, std::count(v.begin(), v.end(), '.'));
}
