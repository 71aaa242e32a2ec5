#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
    qova::test::prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    // With an application object the fetch runs its transfers on its worker thread and
    // waits in the event loop, as in the client.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
