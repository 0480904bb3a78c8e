#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "server/database.h"

namespace vexor::server {

/// The schema of the records, one list of steps per engine: `sqlite[i]` and `postgres[i]` take a database of
/// version i to i + 1.
struct StoreSchema {
    std::span<const char* const> sqlite;
    std::span<const char* const> postgres;
};

/// Where the records live, behind one interface: an embedded SQLite file (one server process) or a PostgreSQL
/// database that any number of server processes share. Safe to use from any number of threads.
class StoreDatabase {
public:
    virtual ~StoreDatabase() = default;

    /// A connection for reads, held until the lease ends.
    virtual ConnectionPool::Lease Borrow() = 0;
    /// Runs `write` in a transaction and returns once that transaction is durable; rethrows what `write` threw
    /// (nothing of it is kept then), or the commit's failure. `write` may run more than once when the database
    /// undid a clash with a concurrent writer, or the failure of another write that shared its transaction, so it
    /// must not act outside the database before it returns.
    virtual void Write(const std::function<void(Connection&)>& write) = 0;

    /// Queues `write` to run in a transaction the same way and returns without waiting for it: `done` is told once
    /// that transaction is durable (no failure) or has failed, possibly on another thread. With one writer (SQLite)
    /// the writes are told in the order they were queued; with several side by side (PostgreSQL) writes queued
    /// together may be told in any order. `write` must own what it uses; `done` must not block. On a database
    /// whose writes cannot be queued, the write runs and `done` is told before this returns.
    virtual void Submit(std::function<void(Connection&)> write, std::function<void(std::exception_ptr)> done) {
        std::exception_ptr failure;
        try {
            Write(write);
        } catch (...) {
            failure = std::current_exception();
        }
        done(failure);
    }

    /// Calls `write` and hands back its result, the same way.
    template <class F>
    auto Run(F&& write) {
        using Result = decltype(write(std::declval<Connection&>()));
        if constexpr (std::is_void_v<Result>) {
            Write([&](Connection& db) { write(db); });
        } else {
            std::optional<Result> result;
            Write([&](Connection& db) { result.emplace(write(db)); });
            return std::move(*result);
        }
    }

    /// Submits `write` and hands its result to `then(failure, result)` (a default result after a failure; only
    /// the failure for a write without a result).
    template <class F, class Then>
    void RunThen(F write, Then then) {
        using Result = decltype(write(std::declval<Connection&>()));
        if constexpr (std::is_void_v<Result>) {
            Submit(std::move(write), std::move(then));
        } else {
            auto result = std::make_shared<std::optional<Result>>();
            Submit([write = std::move(write), result](Connection& db) mutable { result->emplace(write(db)); },
                   [result, then = std::move(then)](std::exception_ptr failure) mutable {
                       if (failure || !*result) return then(failure, Result{});
                       then(nullptr, std::move(**result));
                   });
        }
    }
};

/// Whether `location` names a PostgreSQL database ("postgresql://..." or "postgres://...") rather than a file.
bool IsPostgresLocation(std::string_view location);

/// `location` as it may be shown or logged: a URL without its password.
std::string DisplayedLocation(std::string_view location);

/// Opens the database at `location` (a SQLite file, created when missing, or a PostgreSQL URL) with `connections`
/// connections for reads and brings its schema up to date. A write waits `lockWait` for a lock another process
/// holds before it fails with StoreBusy. Throws StoreError with a reason that names the location (without any
/// password).
std::unique_ptr<StoreDatabase> OpenStoreDatabase(const std::string& location, std::size_t connections,
                                                 std::chrono::milliseconds lockWait, const StoreSchema& schema);

/// One connection to the PostgreSQL database at `url`, with synchronous commits and a lock timeout of `lockWait`.
/// Throws StoreError.
std::unique_ptr<Connection> OpenPostgresConnection(const std::string& url, std::chrono::milliseconds lockWait);

/// The PostgreSQL side of OpenStoreDatabase.
std::unique_ptr<StoreDatabase> OpenPostgresDatabase(const std::string& url, std::size_t connections,
                                                    std::chrono::milliseconds lockWait,
                                                    std::span<const char* const> migrations);

}  // namespace vexor::server
