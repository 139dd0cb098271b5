/*
 * Sends a message two ways: redacted to the system log, and whole to the destination chosen at
 * construction. That destination is a slot, a log file or nothing, and the shorter constructors
 * build it and pass it on.
 */
#include "TolmoCommon/Log.h"

#include "TolmoPlatform/SystemLog.h"

namespace tolmo {
namespace {

SystemLogType systemLogType(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return SystemLogType::debug;
    case LogLevel::info: return SystemLogType::info;
    case LogLevel::notice: return SystemLogType::notice;
    // Warnings and errors share a system log type; the log file still tells them apart.
    case LogLevel::warning: return SystemLogType::error;
    case LogLevel::error: return SystemLogType::error;
    case LogLevel::fault: return SystemLogType::fault;
    }
    return SystemLogType::error;
}

} // namespace

Log::Log(std::string category) : Log(std::move(category), Destination::slot(LogFile::processSlot())) {}

Log::Log(std::string category, Destination destination)
    : category_(std::move(category)), destination_(std::move(destination)) {}

Log::Log(std::string category, std::shared_ptr<LogFile> file)
    : Log(std::move(category), Destination::file(std::move(file))) {}

void Log::write(LogLevel level, const LogMessage& message) const {
    SystemLogType type = systemLogType(level);
    // The redacted text is built only when the system log takes this type.
    if (SystemLog::isEnabled(type)) SystemLog::write(type, category_, message.redactedText());
    if (level == LogLevel::debug) return;

    // The references are enough because the visit ends before the message's text and this logger
    // can go away.
    struct Forward {
        LogLevel level;
        const std::string& category;
        const std::string& text;
        void operator()(std::monostate) const {}
        void operator()(LogFile::Slot* slot) const { slot->append(level, category, text); }
        void operator()(const std::shared_ptr<LogFile>& file) const {
            file->write({file->now(), level, category, text});
        }
    };
    std::visit(Forward{level, category_, message.fullText()}, destination_.target_);
}

} // namespace tolmo
