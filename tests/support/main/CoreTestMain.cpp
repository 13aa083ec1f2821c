// The main of every core test executable: the test thread owns the main run loop, and
// the process works in a temporary HOME that is removed at the end.
#include "tests/support/TestSupport.h"

#include "core/foundation/Queue.h"
#include "core/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    vorn::RunLoop::installAsMain();
    int status = 0;
    {
        // Every temporary folder of this process and of its death-test children lies
        // below this one: a child that ends through a fatal error skips its destructors,
        // and what it made is removed with this folder.
        vorn::test::TemporaryDirectory root;
        setenv("TMPDIR", root.path().c_str(), 1);
        vorn::test::TemporaryDirectory home;
        vorn::test::pointHomeAt(home.path());
        status = RUN_ALL_TESTS();
    }
    vorn::Queue::shutdown();
    return status;
}
