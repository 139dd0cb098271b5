#pragma once

#include "TolmoCommon/Setting.h"
#include "TolmoPlatform/SettingsFile.h"

#include <filesystem>
#include <memory>
#include <type_traits>

namespace tolmo {

// Typed reads and writes of the settings. A plain value over one shared settings file: copy it freely and
// use it from any thread. Nothing is cached, so every read sees the latest write. Nothing here fails:
// problems with the file are logged, and a read gives the default whenever nothing usable is stored.
class SettingsStore {
public:
    explicit SettingsStore(std::shared_ptr<SettingsFile> file) : file_(std::move(file)) {}

    // A store over the file at `path`, logging the file's problems under "SettingsStore".
    static SettingsStore open(const std::filesystem::path& path);
    // The store over the user's settings file (SettingsFile::standardPath()).
    static SettingsStore standard();

    // The file the values live in, for a window that follows changes made to it from elsewhere.
    const std::filesystem::path& path() const { return file_->path(); }

    // The stored value when it is of the setting's type, else the default. Never changes what is stored.
    template <class T> T value(const Setting<T>& setting) const {
        auto stored = file_->value(setting.name);
        if (!stored)
            return setting.defaultValue;
        if (auto value = SettingValue<T>::fromStored(*stored))
            return std::move(*value);
        return setting.defaultValue;
    }

    // Stores `value`, also when it equals the default. For an optional setting, an absent value removes
    // the key, so that absence is never written as a value.
    template <class T> void set(const std::type_identity_t<T>& value, const Setting<T>& setting) const {
        if constexpr (isOptionalSetting<T>) {
            using Wrapped = typename T::value_type;
            if (value)
                file_->set(setting.name, SettingValue<Wrapped>::toStored(*value));
            else
                file_->remove(setting.name);
        } else {
            file_->set(setting.name, SettingValue<T>::toStored(value));
        }
    }

    // Removes the key, so reads give the default again.
    template <class T> void reset(const Setting<T>& setting) const { file_->remove(setting.name); }

    // Whether anything is stored under the key, whatever its type.
    template <class T> bool hasStoredValue(const Setting<T>& setting) const {
        return file_->value(setting.name).has_value();
    }

private:
    std::shared_ptr<SettingsFile> file_;
};

} // namespace tolmo
