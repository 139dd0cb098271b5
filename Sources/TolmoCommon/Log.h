#pragma once

#include "TolmoCommon/LogFile.h"
#include "TolmoCommon/LogLevel.h"
#include "TolmoCommon/LogMessage.h"

#include <memory>
#include <string>
#include <variant>

namespace tolmo {

// A logger of one category (as a rule the name of the type that logs). Each message goes redacted to the
// system log and, at every level but debug, whole to the log file. A plain value: copy it freely, use it
// from any thread; nothing it does waits for the disk or throws.
//
//     tolmo::Log log{"MailTree"};
//     log.info({"opened ", tolmo::logPublic(count), " folders in ", tolmo::logPrivate(path)});
//     log.warning(tolmo::LogMessage::failure("marker not written: ", error));
class Log {
public:
    class Destination {
    public:
        // Usually the process slot, which buffers until a log file is installed.
        static Destination slot(LogFile::Slot& slot) { return Destination(&slot); }
        static Destination file(std::shared_ptr<LogFile> file) { return Destination(std::move(file)); }
        // For the log file's own messages, so a failing log file never writes about itself.
        static Destination unifiedLogOnly() { return Destination(std::monostate{}); }

    private:
        friend class Log;
        using Target = std::variant<std::monostate, LogFile::Slot*, std::shared_ptr<LogFile>>;
        explicit Destination(Target target) : target_(std::move(target)) {}
        Target target_;
    };

    // Writes to the process slot.
    explicit Log(std::string category);
    Log(std::string category, Destination destination);
    Log(std::string category, std::shared_ptr<LogFile> file);

    const std::string& category() const { return category_; }

    void debug(const LogMessage& message) const { write(LogLevel::debug, message); }
    void info(const LogMessage& message) const { write(LogLevel::info, message); }
    void notice(const LogMessage& message) const { write(LogLevel::notice, message); }
    void warning(const LogMessage& message) const { write(LogLevel::warning, message); }
    void error(const LogMessage& message) const { write(LogLevel::error, message); }
    void fault(const LogMessage& message) const { write(LogLevel::fault, message); }
    void write(LogLevel level, const LogMessage& message) const;

private:
    std::string category_;
    Destination destination_;
};

} // namespace tolmo
