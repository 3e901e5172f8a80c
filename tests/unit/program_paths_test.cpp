// The shipped programs, as built: what they carry inside.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "test_paths.h"

namespace {

// A program carries no absolute folder of the build tree to look for the module in: a local
// user could create that folder where the build once was.
TEST(AudioDecoder, ProgramsCarryNoBuildFolderAsAModulePath) {
    const std::string buildModules = testpaths::binaryDir() + "/lib/tembrola";
    for (const std::string& program : {testpaths::playerBinary(), testpaths::playBinary()}) {
        SCOPED_TRACE(program);
        std::ifstream in(program, std::ios::binary);
        ASSERT_TRUE(in.good());
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(std::string::npos, bytes.find(buildModules));
    }
}

}  // namespace
