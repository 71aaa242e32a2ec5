#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
    qova::test::prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    // The HTTP client runs on Qt Network, which needs the application object.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
