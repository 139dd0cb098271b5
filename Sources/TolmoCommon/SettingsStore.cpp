/*
 * Opens settings stores and gives the file beneath them a callback that turns each kind of problem
 * into a log warning. Copies of a store share that one SettingsFile.
 */
#include "TolmoCommon/SettingsStore.h"

#include "TolmoCommon/Log.h"

namespace tolmo {

SettingsStore SettingsStore::open(const std::filesystem::path& path) {
    // The log is captured by value, so the callback does not depend on locals of open() once the
    // file has it.
    auto report = [log = Log{"SettingsStore"}](SettingsFile::Problem problem, const std::exception& error) {
        switch (problem) {
        case SettingsFile::Problem::notRead:
            log.warning(LogMessage::failure("settings file not read, defaults in force: ", error));
            break;
        case SettingsFile::Problem::setAside:
            log.warning(LogMessage::failure("corrupt settings file kept as defaults.json.corrupt: ", error));
            break;
        case SettingsFile::Problem::notWritten:
            log.warning(LogMessage::failure("setting not written: ", error));
            break;
        }
    };
    return SettingsStore(std::make_shared<SettingsFile>(path, std::move(report)));
}

SettingsStore SettingsStore::standard() {
    return open(SettingsFile::standardPath());
}

} // namespace tolmo
