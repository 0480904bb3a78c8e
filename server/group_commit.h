#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vexor::server {

class Connection;

/// Runs every write of a process on one connection, many writes to a transaction: each write waits in a queue,
/// the writer thread takes everything queued (up to `maxBatch`), runs them in one transaction and commits once.
/// With the connection's full sync a write is finished only when the commit holding it is on disk, and one disk
/// flush serves the whole batch. A write that throws is undone alone (the batch then runs again, each write under a
/// savepoint of its own); a failed commit fails the batch. A write that clashed with another process's transaction
/// (StoreConflict) waits for the next batch, when this one's locks are gone, up to `kConflictAttempts` runs.
class GroupCommitter {
public:
    /// Told once a write is over: no failure when its batch is on disk, else why nothing of it was kept.
    using Done = std::function<void(std::exception_ptr failure)>;

    /// Writes on `connection`, whose own lock wait decides when a held write lock fails the batch with StoreBusy.
    explicit GroupCommitter(std::unique_ptr<Connection> connection, std::size_t maxBatch = 512);
    GroupCommitter(const GroupCommitter&) = delete;
    GroupCommitter& operator=(const GroupCommitter&) = delete;
    /// Finishes the writes queued so far, and tells their callers.
    ~GroupCommitter();

    /// Queues `write` for the next batch and returns at once; `done` is called when that batch is durable or has
    /// failed, on a thread of the committer's own, in the order the writes were queued (at once, with the failure,
    /// when the committer is closing). `write` may run more than once; `done` must not block.
    void Submit(std::function<void(Connection&)> write, Done done);

    /// Runs `write` in the next batch and returns once that batch is durable; rethrows what `write` threw, or the
    /// commit's failure.
    void Write(const std::function<void(Connection&)>& write);

    /// Batches committed so far (for the benchmarks' figures).
    std::size_t Commits() const;

    /// Runs a write gets before a clash with a concurrent transaction fails it.
    static constexpr int kConflictAttempts = 8;

    /// One queued write and whom to tell when it is over.
    struct Job {
        std::function<void(Connection&)> write;
        Done done;
        std::exception_ptr failure;
        /// Runs that clashed with a concurrent transaction so far.
        int conflicts = 0;
        /// Undone after a clash, to run again in the next batch.
        bool again = false;
    };

private:
    void Loop();
    /// Tells the callers of the finished batches, so that the writer goes on with the next batch meanwhile.
    void FinishLoop();
    void RunBatch(std::deque<Job>& batch);
    /// One try at the batch in one transaction, each write under a savepoint when `eachUndoable`; false when a
    /// write threw without one, the transaction then undone.
    bool RunWrites(std::deque<Job>& batch, bool eachUndoable);

    std::unique_ptr<Connection> connection_;
    std::size_t maxBatch_;
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> queue_;
    std::size_t commits_ = 0;
    bool stopping_ = false;

    std::mutex finishedMutex_;
    std::condition_variable finishedReady_;
    std::deque<std::deque<Job>> finished_;
    bool writerDone_ = false;

    std::thread writer_;
    std::thread finisher_;
};

}  // namespace vexor::server
