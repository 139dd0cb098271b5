#pragma once

#include <optional>
#include <string>

namespace tolmo {

// Where adding an account stands. `text` is the refused file's problem (needsClientFile, none when no
// file was chosen yet), the stored address (added) or the failure's sentence (failed).
struct AddAccountStep {
    enum class Kind { checking, needsClientFile, readyToSignIn, signingIn, added, failed };

    Kind kind = Kind::checking;
    std::optional<std::string> text;

    static AddAccountStep checking() { return {Kind::checking, std::nullopt}; }
    static AddAccountStep needsClientFile(std::optional<std::string> problem = std::nullopt) {
        return {Kind::needsClientFile, std::move(problem)};
    }
    static AddAccountStep readyToSignIn() { return {Kind::readyToSignIn, std::nullopt}; }
    static AddAccountStep signingIn() { return {Kind::signingIn, std::nullopt}; }
    static AddAccountStep added(std::string address) { return {Kind::added, std::move(address)}; }
    static AddAccountStep failed(std::string sentence) { return {Kind::failed, std::move(sentence)}; }

    friend bool operator==(const AddAccountStep&, const AddAccountStep&) = default;
};

} // namespace tolmo
