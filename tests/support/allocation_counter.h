#pragma once

// Counts heap allocations made through operator new, for a program that checks or reports them. It replaces the
// global operator new and delete: include it in exactly one source file of a program. The replacement forms are
// the whole family a standard library uses for ordinary (not over-aligned) objects, so that every allocation and
// its release pass through the same pair.

#include <cstdlib>
#include <functional>
#include <new>

// The replacements below take their memory from malloc and give it back with free, a matched pair; GCC sees only
// "free on a pointer from operator new" and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace support {
inline std::size_t g_allocations = 0;
inline bool g_counting = false;

inline void* Allocate(std::size_t n) {
    if (g_counting) ++g_allocations;
    return std::malloc(n ? n : 1);
}

/// The allocations `work` makes.
inline std::size_t AllocationsDuring(const std::function<void()>& work) {
    g_allocations = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations;
}
}  // namespace support

void* operator new(std::size_t n) {
    if (void* p = support::Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return ::operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return support::Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return support::Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
