// The web engine allocates and frees across its own allocator shims, which AddressSanitizer reads as a
// size mismatch, and keeps allocations alive past exit: both are the engine's, not ours.

extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore\nleak:libQt6WebEngineWidgets\nleak:libnss3\nleak:libfontconfig\n";
}
