/*
 * Runs the registered tests under a QApplication, created after the private environment and before
 * the fonts.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "client/core/ui/twips.h"
#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
    qova::test::prepareTestEnvironment();
    QApplication app(argc, argv);
    qova::useDesignFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
