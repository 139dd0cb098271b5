/*
 * Offers the arguments after the program name to the command line first; without an answer there,
 * the application runs.
 */
#include "Application.h"
#include "CommandLine.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (auto answered = tolmo::answerCommandLine(arguments))
        return *answered;
    return tolmo::runApplication(tolmo::ApplicationSeams::production());
}
