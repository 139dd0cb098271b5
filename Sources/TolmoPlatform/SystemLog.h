#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The kinds of message the system log tells apart, least severe first.
enum class SystemLogType { debug, info, notice, error, fault };

// Where system-log messages go. The process has one; tests put a recording one in its place.
class SystemLogSink {
public:
    virtual ~SystemLogSink() = default;
    virtual bool isEnabled(SystemLogType type) const = 0;
    // `text` is public by now: every private value in it was redacted by the caller.
    virtual void write(SystemLogType type, std::string_view category, std::string_view text) = 0;
};

namespace SystemLog {

// Both go to the installed sink; the default one is syslog(3).
bool isEnabled(SystemLogType type);
void write(SystemLogType type, std::string_view category, std::string_view text);

// Puts `sink` in place (nullptr restores syslog) and gives back the one it replaces.
std::shared_ptr<SystemLogSink> replaceSink(std::shared_ptr<SystemLogSink> sink);

// The syslog(3) sink: the application identifier as ident, one line "<category>: <text>" per message, the
// text passed as an argument of "%s" and never as the format.
std::shared_ptr<SystemLogSink> syslogSink();

} // namespace SystemLog

// Records every system-log message for as long as it lives, in place of the installed sink.
class SystemLogCapture {
public:
    struct Message {
        SystemLogType type;
        std::string category;
        std::string text;
        friend bool operator==(const Message&, const Message&) = default;
    };

    SystemLogCapture();
    ~SystemLogCapture();
    SystemLogCapture(const SystemLogCapture&) = delete;
    SystemLogCapture& operator=(const SystemLogCapture&) = delete;

    std::vector<Message> messages() const;

private:
    class Recorder;
    std::shared_ptr<Recorder> recorder_;
    std::shared_ptr<SystemLogSink> previous_;
};

} // namespace tolmo
