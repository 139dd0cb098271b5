// What sanitized runs of widget code ignore: allocations that Qt's own libraries and the font and D-Bus
// libraries under them keep until the process ends. Leaks of our code are still reported.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libQt6DBus.so\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
