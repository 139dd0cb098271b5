#pragma once

namespace tolmo {

// Which of a colour's two values a window shows.
enum class Appearance { light, dark };

} // namespace tolmo
