#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : std::uint8_t { Info, Warning, Error };

/// One line of the development log.
struct LogLine {
    LogLevel level;
    std::string text;
};

/// The development log: plain, warning and error lines, never shown to the player.
///
/// Every line is kept in memory (tests read `Lines()`); an optional echo writes each line to stderr
/// as it arrives, and extra sinks may be attached. Not thread-safe: the log belongs to the main thread.
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    /// Echo every line to stderr as "[info] ...", "[warning] ...", "[error] ...".
    void SetEcho(bool echo) { echo_ = echo; }
    /// At most this many lines are kept in memory; the oldest go first. 0 keeps none.
    void SetCapacity(std::size_t lines);
    void AddSink(Sink sink) { sinks_.push_back(std::move(sink)); }

    /// The kept lines, oldest first. Once full, each new line drops the oldest in constant time.
    const std::deque<LogLine>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    /// True when some kept line of `level` contains `fragment`.
    bool Contains(std::string_view fragment, LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    std::size_t Count(LogLevel level) const;

private:
    std::deque<LogLine> lines_;
    std::vector<Sink> sinks_;
    std::size_t capacity_ = 100000;
    bool echo_ = false;
};

const char* ToString(LogLevel level);

}  // namespace engine
