#pragma once

// The sample main window as the widget tests drive it, on the offscreen platform with the web engine
// ready for the reading pane.

#include "MainWindowSample.h"
#include "TolmoMailWebViewTests/WebEngineTesting.h"

#include <QApplication>
#include <QTest>

namespace tolmo::testing {

struct MainWindowFixture : MainWindowSample {
    void showAt(int width, int height = 800) {
        window->resize(width, height);
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowExposed(window.get());
        QApplication::processEvents();
    }
    void resize(int width) {
        window->resize(width, window->height());
        QApplication::processEvents();
    }
};

} // namespace tolmo::testing
