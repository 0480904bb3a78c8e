/*
 * Sends each line to stderr when echoing, then to the sinks, then into a bounded queue. Searches
 * and counts see only the lines still in that queue, so a dropped line no longer matches.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    if (echo_) std::fprintf(stderr, "[%s] %s\n", ToString(level), line.text.c_str());
    for (const auto& sink : sinks_) sink(line);
    // Echo and sinks still get the line at capacity 0. Returning here also keeps the loop below
    // from popping an empty queue, as its test would hold forever.
    if (capacity_ == 0) return;
    while (lines_.size() >= capacity_) lines_.pop_front();
    lines_.push_back(std::move(line));
}

void Log::SetCapacity(std::size_t lines) {
    capacity_ = lines;
    while (lines_.size() > capacity_) lines_.pop_front();
}

bool Log::Contains(std::string_view fragment, LogLevel level) const {
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool Log::Contains(std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t Log::Count(LogLevel level) const {
    std::size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& line : lines_) n += line.level == level;
    return n;
}

}  // namespace engine
