// Widget tests run inside one QApplication, on the offscreen platform unless one is named, in the light
// window palette.

#include "TolmoCommon/Views/WindowAppearance.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    tolmo::WindowAppearance::apply(tolmo::Appearance::light);
    return RUN_ALL_TESTS();
}
