#include "server/group_commit.h"

#include <array>

#include "server/database.h"

namespace vexor::server {

struct GroupCommitter::Job {
    const std::function<void(Connection&)>* write = nullptr;
    std::exception_ptr failure;
    /// Set once the batch holding the write is over: each caller is woken for its own write alone, not for every
    /// batch that ends while it waits.
    std::mutex mutex;
    std::condition_variable woken;
    bool finished = false;
    /// The jobs of the same batch that this job's caller wakes: the writer wakes only the first, so that it goes on
    /// with the next batch instead of waking each caller in turn, and the callers wake each other as a binary tree,
    /// so that the last of a batch of n is woken after log2(n) hand-overs rather than n.
    std::array<Job*, 2> next{};

    /// Notified under the job's own lock: its caller cannot return (and the job leave its stack) before that.
    void Finish() {
        std::lock_guard lock(mutex);
        finished = true;
        woken.notify_one();
    }
};

GroupCommitter::GroupCommitter(std::unique_ptr<Connection> connection, std::size_t maxBatch)
    : connection_(std::move(connection)), maxBatch_(maxBatch == 0 ? 1 : maxBatch) {
    writer_ = std::thread([this] { Loop(); });
}

GroupCommitter::~GroupCommitter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    writer_.join();
}

void GroupCommitter::Write(const std::function<void(Connection&)>& write) {
    Job job;
    job.write = &write;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) throw StoreError("the database is closing");
        queue_.push_back(&job);
    }
    queued_.notify_one();
    {
        std::unique_lock lock(job.mutex);
        job.woken.wait(lock, [&] { return job.finished; });
    }
    // The rest of the batch waits until woken, so its next job is still there.
    for (Job* other : job.next)
        if (other) other->Finish();
    if (job.failure) std::rethrow_exception(job.failure);
}

std::size_t GroupCommitter::Commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

void GroupCommitter::Loop() {
    std::deque<Job*> batch;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            while (!queue_.empty() && batch.size() < maxBatch_) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        RunBatch(batch);
        {
            std::lock_guard lock(mutex_);
            ++commits_;
        }
        for (std::size_t i = 1; i < batch.size(); ++i)
            batch[(i - 1) / 2]->next[(i - 1) % 2] = batch[i];
        batch.front()->Finish();
        batch.clear();
    }
}

namespace {

/// Undoes the open transaction and fails every write of the batch with `failure`: none of them is kept.
void FailAll(Connection& db, std::deque<GroupCommitter::Job*>& batch, const std::exception_ptr& failure);

}  // namespace

void GroupCommitter::RunBatch(std::deque<Job*>& batch) {
    // A write rarely fails: the batch runs without a savepoint per write first, and only when one threw is it
    // undone and run again with each write under a savepoint of its own, so that the failed one is undone alone.
    if (!RunWrites(batch, false)) RunWrites(batch, true);
}

bool GroupCommitter::RunWrites(std::deque<Job*>& batch, bool eachUndoable) {
    Connection& db = *connection_;
    for (Job* job : batch)
        job->failure = nullptr;
    try {
        db.BeginWrite();
    } catch (...) {
        for (Job* job : batch)
            job->failure = std::current_exception();
        return true;
    }
    for (Job* job : batch) {
        if (!eachUndoable) {
            try {
                (*job->write)(db);
                continue;
            } catch (...) {
                try {
                    db.Execute("ROLLBACK");
                } catch (const StoreError&) {
                    // A failed statement may have ended the transaction already.
                }
                return false;
            }
        }
        try {
            db.Prepare("SAVEPOINT one_write").Run();
            try {
                (*job->write)(db);
            } catch (...) {
                job->failure = std::current_exception();
                db.Prepare("ROLLBACK TO one_write").Run();
            }
            db.Prepare("RELEASE one_write").Run();
        } catch (...) {
            // The savepoint itself failed: the transaction cannot be trusted, so nothing of it is kept.
            FailAll(db, batch, std::current_exception());
            return true;
        }
    }
    try {
        db.Execute("COMMIT");
    } catch (...) {
        FailAll(db, batch, std::current_exception());
    }
    return true;
}

namespace {

void FailAll(Connection& db, std::deque<GroupCommitter::Job*>& batch, const std::exception_ptr& failure) {
    try {
        db.Execute("ROLLBACK");
    } catch (const StoreError&) {
        // A failed COMMIT may have ended the transaction already.
    }
    for (GroupCommitter::Job* job : batch)
        job->failure = failure;
}

}  // namespace

}  // namespace vexor::server
