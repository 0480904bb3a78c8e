#include "server/group_commit.h"

#include <future>

#include "server/database.h"

namespace vexor::server {

GroupCommitter::GroupCommitter(std::unique_ptr<Connection> connection, std::size_t maxBatch)
    : connection_(std::move(connection)), maxBatch_(maxBatch == 0 ? 1 : maxBatch) {
    writer_ = std::thread([this] { Loop(); });
    finisher_ = std::thread([this] { FinishLoop(); });
}

GroupCommitter::~GroupCommitter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    writer_.join();
    {
        std::lock_guard lock(finishedMutex_);
        writerDone_ = true;
    }
    finishedReady_.notify_all();
    finisher_.join();
}

void GroupCommitter::Submit(std::function<void(Connection&)> write, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(Job{std::move(write), std::move(done), nullptr});
            queued_.notify_one();
            return;
        }
    }
    done(std::make_exception_ptr(StoreError("the database is closing")));
}

void GroupCommitter::Write(const std::function<void(Connection&)>& write) {
    std::promise<void> over;
    auto future = over.get_future();
    // The job keeps references only: it is told, and never runs the write again, before this returns.
    Submit([&write](Connection& db) { write(db); },
           [&over](std::exception_ptr failure) {
               if (failure) {
                   over.set_exception(failure);
               } else {
                   over.set_value();
               }
           });
    future.get();
}

std::size_t GroupCommitter::Commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

void GroupCommitter::Loop() {
    while (true) {
        std::deque<Job> batch;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            while (!queue_.empty() && batch.size() < maxBatch_) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        RunBatch(batch);
        std::deque<Job> again;
        for (auto it = batch.begin(); it != batch.end();) {
            if (!it->again) {
                ++it;
                continue;
            }
            again.push_back(std::move(*it));
            it = batch.erase(it);
        }
        {
            std::lock_guard lock(mutex_);
            ++commits_;
            // First in the next batch, in their order: the writes that clashed go before those queued since.
            for (auto it = again.rbegin(); it != again.rend(); ++it) {
                it->again = false;
                queue_.push_front(std::move(*it));
            }
        }
        {
            std::lock_guard lock(finishedMutex_);
            finished_.push_back(std::move(batch));
        }
        finishedReady_.notify_one();
    }
}

void GroupCommitter::FinishLoop() {
    while (true) {
        std::deque<Job> batch;
        {
            std::unique_lock lock(finishedMutex_);
            finishedReady_.wait(lock, [&] { return writerDone_ || !finished_.empty(); });
            if (finished_.empty()) return;
            batch = std::move(finished_.front());
            finished_.pop_front();
        }
        for (Job& job : batch) {
            try {
                job.done(job.failure);
            } catch (...) {
                // A caller's own fault stays with it: the others of the batch are told all the same.
            }
        }
    }
}

namespace {

/// Undoes the open transaction and fails every write of the batch with `failure`: none of them is kept.
void FailAll(Connection& db, std::deque<GroupCommitter::Job>& batch, const std::exception_ptr& failure);

}  // namespace

void GroupCommitter::RunBatch(std::deque<Job>& batch) {
    // A write rarely fails: the batch runs without a savepoint per write first, and only when one threw is it
    // undone and run again with each write under a savepoint of its own, so that the failed one is undone alone.
    if (!RunWrites(batch, false)) RunWrites(batch, true);
}

bool GroupCommitter::RunWrites(std::deque<Job>& batch, bool eachUndoable) {
    Connection& db = *connection_;
    for (Job& job : batch) {
        job.failure = nullptr;
        job.again = false;
    }
    try {
        db.BeginWrite();
    } catch (...) {
        for (Job& job : batch)
            job.failure = std::current_exception();
        return true;
    }
    for (Job& job : batch) {
        if (!eachUndoable) {
            try {
                job.write(db);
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
                job.write(db);
            } catch (const StoreConflict&) {
                // The other transaction may wait for the locks this one holds: this write goes to the next batch.
                db.Prepare("ROLLBACK TO one_write").Run();
                if (++job.conflicts < kConflictAttempts) {
                    job.again = true;
                } else {
                    job.failure = std::current_exception();
                }
            } catch (...) {
                job.failure = std::current_exception();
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

void FailAll(Connection& db, std::deque<GroupCommitter::Job>& batch, const std::exception_ptr& failure) {
    try {
        db.Execute("ROLLBACK");
    } catch (const StoreError&) {
        // A failed COMMIT may have ended the transaction already.
    }
    for (GroupCommitter::Job& job : batch) {
        job.failure = failure;
        job.again = false;
    }
}

}  // namespace

}  // namespace vexor::server
