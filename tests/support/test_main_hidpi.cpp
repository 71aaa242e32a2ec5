#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "tests/support/temp_folder.h"

// The window tests at a scale of 2, as on a HiDPI screen.
int main(int argc, char** argv) {
    qova::test::prepareTestEnvironment();
    setenv("QT_SCALE_FACTOR", "2", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
