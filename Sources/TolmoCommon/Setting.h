#pragma once

#include "TolmoPlatform/SettingsFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace tolmo {

// The types a setting can hold, and how a stored value reads as one: only a value of the same kind does,
// so a value of the wrong type reads as nothing (and the setting as its default).
template <class T> struct SettingValue;

template <> struct SettingValue<bool> {
    static std::optional<bool> fromStored(const StoredValue& stored) {
        if (auto* value = std::get_if<bool>(&stored))
            return *value;
        return std::nullopt;
    }
    static StoredValue toStored(bool value) { return value; }
};

template <> struct SettingValue<std::int64_t> {
    static std::optional<std::int64_t> fromStored(const StoredValue& stored) {
        if (auto* value = std::get_if<std::int64_t>(&stored))
            return *value;
        return std::nullopt;
    }
    static StoredValue toStored(std::int64_t value) { return value; }
};

template <> struct SettingValue<std::string> {
    static std::optional<std::string> fromStored(const StoredValue& stored) {
        if (auto* value = std::get_if<std::string>(&stored))
            return *value;
        return std::nullopt;
    }
    static StoredValue toStored(std::string value) { return value; }
};

template <class T> struct SettingValue<std::optional<T>> {
    static std::optional<std::optional<T>> fromStored(const StoredValue& stored) {
        if (auto value = SettingValue<T>::fromStored(stored))
            return std::optional<T>(std::move(*value));
        return std::nullopt;
    }
};

template <class T> inline constexpr bool isOptionalSetting = false;
template <class T> inline constexpr bool isOptionalSetting<std::optional<T>> = true;

// One settings key with its type and the value a read gives when nothing usable is stored.
template <class T> struct Setting {
    Setting(std::string name, T defaultValue)
        : name(std::move(name)), defaultValue(std::move(defaultValue)) {}

    std::string name;
    T defaultValue;
};

} // namespace tolmo
