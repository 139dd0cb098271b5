#pragma once

// How a second launch reaches the instance already running: a Unix socket in the data folder that the
// running instance listens on. Connecting is the whole message ("show your window"); nothing is read from
// it, so nothing a caller sends can change what the instance does. Only the user reaches it: the data
// folder is 0700 and the socket 0600.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace tolmo {

class InstanceDoorbell {
public:
    static constexpr std::string_view fileName = "instance.socket";

    // Listens in `folder`, for the instance that holds its instance lock: a socket left by a run that
    // crashed is replaced. `rung` runs on `executor` at each ring. Throws std::system_error when the
    // socket can't be made.
    InstanceDoorbell(boost::asio::any_io_executor executor, const std::filesystem::path& folder,
                     std::function<void()> rung);
    // Stops listening and removes the socket.
    ~InstanceDoorbell();
    InstanceDoorbell(const InstanceDoorbell&) = delete;
    InstanceDoorbell& operator=(const InstanceDoorbell&) = delete;

    // A second launch: true when an instance listening in `folder` took the ring. Never waits for it.
    static bool ring(const std::filesystem::path& folder);

private:
    struct Listener;
    std::shared_ptr<Listener> listener_;
    std::filesystem::path path_;
};

} // namespace tolmo
