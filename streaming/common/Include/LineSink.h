#pragma once
// Where a shared piece sends its console lines: the program decides (the
// option-card publisher prints them through the logger's console form, the
// main-board publisher as plain lines). An empty sink drops them.

#include <functional>
#include <string>

using LineSink = std::function<void(const std::string& line)>;
