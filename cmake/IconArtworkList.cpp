// Writes the Qt resource list of the icons' artwork: every Lucide drawing that the icon and symbol tables
// name, each once. A drawing missing from the installed set fails the build here, with its name.

#include "TolmoCommon/Kit/Icon.h"
#include "TolmoCommon/Kit/SymbolArtwork.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " LUCIDE_ICONS_FOLDER OUTPUT.qrc\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::set<std::string> names;
    for (tolmo::Icon icon : tolmo::allIcons())
        names.emplace(tolmo::lucideName(icon));
    for (const auto& artwork : tolmo::SymbolArtworks::all())
        names.emplace(artwork.lucideName);

    bool complete = true;
    std::string list = "<RCC>\n  <qresource prefix=\"/lucide\">\n";
    for (const auto& name : names) {
        auto file = folder / (name + ".svg");
        if (!std::filesystem::is_regular_file(file)) {
            std::cerr << "the icon set in " << folder.string() << " has no drawing named \"" << name
                      << "\": run scripts/setup, or name a drawing the pinned lucide-static has\n";
            complete = false;
        }
        list += "    <file alias=\"" + name + ".svg\">" + file.string() + "</file>\n";
    }
    list += "  </qresource>\n</RCC>\n";
    if (!complete)
        return 1;
    std::ofstream(argv[2]) << list;
    return 0;
}
