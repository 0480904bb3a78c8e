#include "server/group_commit.h"

#include "server/database.h"

namespace vexor::server {

struct GroupCommitter::Job {
    const std::function<void(Connection&)>* write;
    std::exception_ptr failure;
    bool finished = false;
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
    Job job{&write, nullptr};
    std::unique_lock lock(mutex_);
    if (stopping_) throw StoreError("the database is closing");
    queue_.push_back(&job);
    queued_.notify_one();
    done_.wait(lock, [&] { return job.finished; });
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
            for (Job* job : batch)
                job->finished = true;
            ++commits_;
        }
        done_.notify_all();
        batch.clear();
    }
}

namespace {

/// Undoes the open transaction and fails every write of the batch with `failure`: none of them is kept.
void FailAll(Connection& db, std::deque<GroupCommitter::Job*>& batch, const std::exception_ptr& failure);

}  // namespace

void GroupCommitter::RunBatch(std::deque<Job*>& batch) {
    Connection& db = *connection_;
    try {
        db.BeginWrite();
    } catch (...) {
        for (Job* job : batch)
            job->failure = std::current_exception();
        return;
    }
    for (Job* job : batch) {
        try {
            db.Execute("SAVEPOINT one_write");
            try {
                (*job->write)(db);
            } catch (...) {
                job->failure = std::current_exception();
                db.Execute("ROLLBACK TO one_write");
            }
            db.Execute("RELEASE one_write");
        } catch (...) {
            // The savepoint itself failed: the transaction cannot be trusted, so nothing of it is kept.
            return FailAll(db, batch, std::current_exception());
        }
    }
    try {
        db.Execute("COMMIT");
    } catch (...) {
        FailAll(db, batch, std::current_exception());
    }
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
