/*
 * Moves each requested file from `queued_` to `active_` and out again, while its requesters follow
 * it through a shared `CacheDownload`. `StartQueued` opens a writer and hands the source a sink
 * that fills it, `Collect` settles the transfers marked as done, and `DropUnwanted` and
 * `CancelAll` end jobs early. A job holds one reference to the shared state and the requesters
 * hold the others, so a finished job can be erased while its result stays readable.
 */
#include "engine/assets/cache_downloads.h"

#include <algorithm>

#include "engine/assets/hashing_file_writer.h"

namespace engine {

struct CacheDownloads::Job {
    std::shared_ptr<CacheDownload> state;
    std::shared_ptr<ContentSource> source;
    HashingFileWriter writer;
    std::shared_ptr<SourceTransfer> transfer;
    std::string sinkError;
};

CacheDownloads::CacheDownloads(const AssetCache& cache, int maxParallel)
    : cache_(cache), maxParallel_(static_cast<std::size_t>(std::max(maxParallel, 1))) {}

CacheDownloads::~CacheDownloads() { CancelAll("the asset catalogue was closed"); }

std::shared_ptr<const CacheDownload> CacheDownloads::Request(const CatalogueEntry& entry,
                                                             std::shared_ptr<ContentSource> source) {
    // Jobs match by content-addressed file name, so two catalogue entries with different names but
    // the same content and extension share one download; a joined request's `source` goes unused.
    for (const auto* list : {&active_, &queued_})
        for (const auto& job : *list)
            if (job->state->entry.file == entry.file) return job->state;
    auto job = std::make_unique<Job>();
    job->state = std::make_shared<CacheDownload>();
    job->state->entry = entry;
    job->source = std::move(source);
    auto state = job->state;
    queued_.push_back(std::move(job));
    return state;
}

void CacheDownloads::StartQueued() {
    while (active_.size() < maxParallel_ && !queued_.empty()) {
        // Taking the job out of the queue first means that each `continue` below destroys it,
        // while requesters still read the outcome from their handle.
        std::unique_ptr<Job> job = std::move(queued_.front());
        queued_.erase(queued_.begin());
        CacheDownload& state = *job->state;
        if (cache_.Has(state.entry)) {
            // Another catalogue's download of the same content got there first.
            state.received = state.entry.size;
            state.done = true;
            continue;
        }
        // Every cached file is checked against its hash when it is used, so it need not wait for the disk.
        job->writer.SetDurable(false);
        if (!job->writer.Open(cache_.folder(), state.entry.file)) {
            state.error = "cannot download \"" + state.entry.name + "\": " + job->writer.error();
            state.done = true;
            continue;
        }
        // The sink keeps a plain pointer, which stays valid when the `unique_ptr` moves into
        // `active_` because the `Job` itself does not move.
        Job* raw = job.get();
        job->transfer = job->source->StartFile(state.entry.file, [raw](std::span<const std::uint8_t> chunk) {
            CacheDownload& s = *raw->state;
            // Checked before the write, so the temporary file cannot outgrow the entry: with 90 of
            // 100 bytes written, a 20-byte chunk gives 110 and is refused.
            if (raw->writer.BytesWritten() + chunk.size() > s.entry.size)
                return raw->sinkError = "the download of \"" + s.entry.name + "\" is longer than the catalogue says (" +
                                        std::to_string(s.entry.size) + " bytes)";
            if (!raw->writer.Write(chunk)) return raw->sinkError = raw->writer.error();
            s.received = raw->writer.BytesWritten();
            return std::string();
        });
        active_.push_back(std::move(job));
    }
}

void CacheDownloads::Settle(Job& job) {
    CacheDownload& state = *job.state;
    const CatalogueEntry& entry = state.entry;
    state.done = true;
    // `sinkError` is preferred in the message because it names the local cause, such as a failed
    // write.
    if (!job.transfer->error.empty()) {
        job.writer.Discard();
        state.error = "the download of \"" + entry.name + "\" failed: " +
                      (job.sinkError.empty() ? job.transfer->error : job.sinkError);
        return;
    }
    if (job.writer.BytesWritten() != entry.size) {
        job.writer.Discard();
        state.error = "the download of \"" + entry.name + "\" ended after " + std::to_string(job.writer.BytesWritten()) +
                      " of " + std::to_string(entry.size) + " bytes";
        return;
    }
    if (job.writer.FinishHash() != entry.sha256) {
        job.writer.Discard();
        state.error = "the download of \"" + entry.name +
                      "\" does not match its hash (damaged or tampered with) and was discarded";
        return;
    }
    if (!job.writer.Commit()) {
        state.error = "cannot keep the download of \"" + entry.name + "\": " + job.writer.error();
        return;
    }
    state.received = entry.size;
}

void CacheDownloads::Collect() {
    for (auto& job : active_)
        if (job->transfer && job->transfer->done && !job->state->done) Settle(*job);
    std::erase_if(active_, [](const auto& job) { return job->state->done; });
}

void CacheDownloads::DropUnwanted() {
    // A download nobody waits for any more (its operations were released) stops and leaves nothing behind.
    for (auto* list : {&active_, &queued_}) {
        std::erase_if(*list, [](const auto& job) {
            // A count of 1 is the job's own reference. `cancelled` is set before the job is
            // destroyed, since the sink's plain pointer must not be used after that.
            if (job->state.use_count() > 1) return false;
            if (job->transfer) job->transfer->cancelled = true;
            job->writer.Discard();
            return true;
        });
    }
}

void CacheDownloads::CancelAll(const std::string& reason) {
    for (auto* list : {&active_, &queued_}) {
        for (auto& job : *list) {
            if (job->transfer) job->transfer->cancelled = true;
            job->writer.Discard();
            // Requesters may outlive this object, so they are given an end state and a reason
            // rather than left waiting.
            if (!job->state->done) {
                job->state->done = true;
                job->state->error = reason;
            }
        }
        list->clear();
    }
}

}  // namespace engine
