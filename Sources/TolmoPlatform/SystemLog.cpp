/*
 * Sends log messages to one process-wide sink, syslog by default, which can be swapped while the
 * program runs. isEnabled and write load the sink atomically and hold their own shared_ptr during
 * the call, so a sink replaced meanwhile lives until the call returns. SystemLogCapture installs a
 * Recorder and puts the previous sink back when destroyed, so nested captures must end in reverse
 * order.
 */
#include "TolmoPlatform/SystemLog.h"

#include "TolmoShared/AppIdentity.h"

#include <atomic>
#include <syslog.h>

namespace tolmo {
namespace {

int priority(SystemLogType type) {
    switch (type) {
    case SystemLogType::debug: return LOG_DEBUG;
    case SystemLogType::info: return LOG_INFO;
    case SystemLogType::notice: return LOG_NOTICE;
    case SystemLogType::error: return LOG_ERR;
    case SystemLogType::fault: return LOG_CRIT;
    }
    // Reached only by a value outside the enumerators.
    return LOG_ERR;
}

class SyslogSink final : public SystemLogSink {
public:
    SyslogSink() {
        // openlog keeps the pointer, so the ident must outlive every call.
        static const std::string ident(AppIdentity::bundleIdentifier);
        openlog(ident.c_str(), LOG_PID, LOG_USER);
    }

    // A mask of 0 makes setlogmask return the current mask without changing it.
    bool isEnabled(SystemLogType type) const override { return (setlogmask(0) & LOG_MASK(priority(type))) != 0; }

    void write(SystemLogType type, std::string_view category, std::string_view text) override {
        std::string line;
        line.reserve(category.size() + 2 + text.size());
        line.append(category).append(": ").append(text);
        // The fixed format keeps percent signs in the text from being read as conversions.
        syslog(priority(type), "%s", line.c_str());
    }
};

std::atomic<std::shared_ptr<SystemLogSink>>& installedSink() {
    // Never destroyed, so logging from other static destructors stays safe.
    static auto* sink = new std::atomic<std::shared_ptr<SystemLogSink>>(SystemLog::syslogSink());
    return *sink;
}

} // namespace

namespace SystemLog {

std::shared_ptr<SystemLogSink> syslogSink() {
    static const std::shared_ptr<SystemLogSink> sink = std::make_shared<SyslogSink>();
    return sink;
}

bool isEnabled(SystemLogType type) { return installedSink().load()->isEnabled(type); }

void write(SystemLogType type, std::string_view category, std::string_view text) {
    installedSink().load()->write(type, category, text);
}

std::shared_ptr<SystemLogSink> replaceSink(std::shared_ptr<SystemLogSink> sink) {
    // Null brings syslog back. The exchange returns the sink it replaced in one step, so the
    // caller can restore it.
    return installedSink().exchange(sink ? std::move(sink) : syslogSink());
}

} // namespace SystemLog

class SystemLogCapture::Recorder final : public SystemLogSink {
public:
    bool isEnabled(SystemLogType) const override { return true; }

    void write(SystemLogType type, std::string_view category, std::string_view text) override {
        std::lock_guard lock(mutex_);
        // The views are copied because they need not outlive the call.
        messages_.push_back({type, std::string(category), std::string(text)});
    }

    std::vector<Message> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

// The initialiser of previous_ reads recorder_, so recorder_ must be declared first in the class.
SystemLogCapture::SystemLogCapture()
    : recorder_(std::make_shared<Recorder>()), previous_(SystemLog::replaceSink(recorder_)) {}

SystemLogCapture::~SystemLogCapture() { SystemLog::replaceSink(previous_); }

std::vector<SystemLogCapture::Message> SystemLogCapture::messages() const { return recorder_->messages(); }

} // namespace tolmo
