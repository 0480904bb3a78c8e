/*
 * Runs asset operations as jobs that a frame hook moves on: a call queues a job and returns its
 * handle, and Poll later steps it until it is finished. Each Poll first moves the transfers, then
 * lets the jobs decode within one shared byte budget. Loaded assets are counted by reference in
 * `loaded`. A job collects its references in `held`; on success they pass to `holdings` or to an
 * instance, on failure they are given back. Initialize and LoadCatalogue fill the name and label
 * indexes that the other operations look things up in.
 */
#include "engine/assets/asset_catalogue.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/assets/asset_cache.h"
#include "engine/assets/cache_downloads.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folders.h"

namespace engine {

const char* ToString(AssetOperationStatus status) {
    switch (status) {
        case AssetOperationStatus::InProgress:
            return "in progress";
        case AssetOperationStatus::Succeeded:
            return "succeeded";
        case AssetOperationStatus::Failed:
            return "failed";
    }
    return "unknown";
}

namespace {

struct LoadedCatalogue {
    int id = 0;
    std::string location;
    std::shared_ptr<ContentSource> source;
    CatalogueManifest manifest;
};

/// One asset of one label of one loaded catalogue. Holding the catalogue keeps the entry alive even when its
/// location is loaded again meanwhile.
struct EntryRef {
    std::shared_ptr<const LoadedCatalogue> catalogue;
    // `label` and `entry` point into the manifest of `catalogue` and are valid only as long as
    // that catalogue is held.
    const CatalogueLabel* label = nullptr;
    const CatalogueEntry* entry = nullptr;

    // Joins catalogue id, label and name with a control character as separator: id 3, label "ui"
    // and name "logo" give one key, the same name under label "menu" another. An asset listed
    // under two labels is therefore decoded and counted once per label, and one from a reloaded
    // catalogue, which has a new id, is kept apart from the old one.
    std::string LoadedKey() const {
        return std::to_string(catalogue->id) + '\x1f' + label->label + '\x1f' + entry->name;
    }
};

/// The downloads and decoding that a load goes through, shared by bulk loads, single loads and instantiation.
struct LoadPlan {
    std::vector<EntryRef> entries;
    std::vector<std::shared_ptr<const CacheDownload>> downloads;
    bool requested = false;
    // Index of the first entry not yet acquired, so that decoding resumes here on the next frame.
    std::size_t next = 0;
};

/// Missing: no loaded catalogue has the asset asked for.
enum class StepResult { Pending, Done, Failed, Missing };

}  // namespace

struct AssetCatalogue::Impl {
    /// A pending operation: `step` moves it on from the frame hook and answers true once it is finished.
    struct Job {
        std::shared_ptr<AssetOperation> op;
        std::function<bool(std::size_t& budget)> step;
        std::vector<std::string> held;  ///< References taken so far, given back when the job fails or is released.
        // Set when the step answers true or FailJob runs. The job object itself stays until the
        // end of Poll, so a step whose callback released its own job can still read this flag.
        bool finished = false;
    };
    // A decoded asset and the number of references to it; ReleaseKey erases it when the count
    // reaches zero. `ref` keeps its catalogue alive meanwhile.
    struct Loaded {
        Asset asset;
        int refs = 0;
        EntryRef ref;
    };
    // An object built by InstantiateAsync. It does not own the object or the operation; it owns
    // one reference on `key`, given back by ForgetInstance.
    struct Instance {
        std::weak_ptr<GameObject> object;
        std::string key;
        std::weak_ptr<InstantiateOperation> op;
    };

    Impl(Runtime& runtime, AssetCatalogueSettings settings) : runtime(runtime), settings(std::move(settings)) {}

    Runtime& runtime;
    AssetCatalogueSettings settings;
    int hookId = 0;
    std::unique_ptr<AssetCache> cache;
    std::unique_ptr<CacheDownloads> downloads;
    std::unique_ptr<HttpClient> http;
    std::vector<std::shared_ptr<LoadedCatalogue>> catalogues;
    // Sources whose catalogue text has not been taken over by a job yet. They are polled from here
    // because they belong to no loaded catalogue.
    std::vector<std::shared_ptr<ContentSource>> pendingSources;
    int nextCatalogueId = 1;
    std::map<std::string, EntryRef, std::less<>> byName;
    std::map<std::string, std::vector<EntryRef>, std::less<>> byLabel;
    std::vector<std::string> labelOrder;
    std::map<std::string, Loaded, std::less<>> loaded;
    DataDecoders decoders;
    std::vector<std::unique_ptr<Job>> jobs;
    // The references that a finished load keeps, by the address of its operation, until Release
    // gives them back.
    std::map<const AssetOperation*, std::vector<std::string>> holdings;
    std::map<GameObject*, Instance> instances;
    std::filesystem::path noFolder;

    // ---- cache and index

    bool EnsureCache(std::string& error) {
        // Called by whichever job needs the cache first. `cache` and `downloads` are set together
        // and only after Prepare has succeeded, so after a failure the next call starts over, and
        // a non-null `cache` means that `downloads` exists too.
        if (cache) return true;
        std::filesystem::path folder = settings.cacheFolder;
        if (folder.empty()) {
            const DataFolders* folders = runtime.FindService<DataFolders>();
            const auto file = folders ? folders->PrivateFile("asset_cache") : std::nullopt;
            if (!file) {
                error = "the asset catalogue has no cache folder: none is set and no private data folder is known";
                return false;
            }
            folder = *file;
        }
        auto prepared = std::make_unique<AssetCache>(folder);
        if (!prepared->Prepare(&error)) {
            error = "the asset cache cannot be prepared: " + error;
            return false;
        }
        cache = std::move(prepared);
        downloads = std::make_unique<CacheDownloads>(*cache, settings.maxParallelDownloads);
        return true;
    }

    // Builds both indexes anew from all loaded catalogues, in their order. A label found in
    // several catalogues becomes one list with the entries of all of them. Loads already under way
    // are not disturbed, as their plans hold copies of the EntryRefs.
    void RebuildIndex() {
        byName.clear();
        byLabel.clear();
        labelOrder.clear();
        for (const auto& catalogue : catalogues) {
            for (const CatalogueLabel& label : catalogue->manifest.labels) {
                auto [it, added] = byLabel.try_emplace(label.label);
                if (added) labelOrder.push_back(label.label);
                for (const CatalogueEntry& entry : label.assets) {
                    EntryRef ref{catalogue, &label, &entry};
                    it->second.push_back(ref);
                    // The first entry of a name wins. If "logo" is under "ui" and then under
                    // "menu", a lookup by name finds the one under "ui", whichever label it was
                    // loaded through.
                    byName.try_emplace(entry.name, ref);
                }
            }
        }
    }

    // The list belongs to the index and is gone after the next RebuildIndex: use it within the
    // same step or copy it.
    const std::vector<EntryRef>* FindLabel(std::string_view label) const {
        const auto it = byLabel.find(label);
        return it == byLabel.end() ? nullptr : &it->second;
    }

    static std::string NoLabel(std::string_view label) {
        return "no loaded catalogue has the label \"" + std::string(label) + "\"";
    }
    static std::string NoAsset(std::string_view key) {
        return "no loaded catalogue has an asset named \"" + std::string(key) + "\"";
    }

    /// The entries' files missing from the cache, each file once.
    std::vector<const EntryRef*> MissingFiles(const std::vector<EntryRef>& entries) const {
        std::vector<const EntryRef*> missing;
        // Entries with the same content name the same file, so the set keeps that file from being
        // requested or counted twice. The pointers returned point into `entries`.
        std::set<std::string, std::less<>> seen;
        for (const EntryRef& ref : entries)
            if (seen.insert(ref.entry->file).second && !cache->Has(*ref.entry)) missing.push_back(&ref);
        return missing;
    }

    // ---- references

    std::optional<Asset> Acquire(const EntryRef& ref, std::string& key, std::string& error) {
        // Takes one reference on the asset, decoding it from the cache if needed, and reports the
        // key under which it must be given back with ReleaseKey. On failure no reference is taken.
        key = ref.LoadedKey();
        auto it = loaded.find(key);
        if (it != loaded.end()) {
            // A data asset loaded before its type had a decoder is held as raw JSON. Once
            // RegisterDecoder has added one, the next Acquire decodes the file again instead of
            // sharing the raw form.
            const bool undecoded = it->second.asset.As<DataAsset>() != nullptr;
            if (!undecoded || !decoders.contains(ref.entry->typeName)) {
                ++it->second.refs;
                return it->second.asset;
            }
        }
        auto asset = DecodeAsset(*ref.entry, *cache, decoders, &error);
        if (!asset) {
            runtime.log().Warning("asset catalogue: " + error);
            return std::nullopt;
        }
        // The newly decoded value replaces the raw one under the same key, and the references
        // already counted stay: with one earlier holder the count goes from 1 to 2. Asset copies
        // handed out before keep sharing the old value.
        if (it != loaded.end()) {
            it->second.asset = *asset;
            ++it->second.refs;
        } else {
            loaded.emplace(key, Loaded{*asset, 1, ref});
        }
        return asset;
    }

    // Gives back one reference; an unknown key is ignored. Erasing the entry ends only the
    // catalogue's own share, so an Asset copy still held elsewhere keeps its value alive.
    void ReleaseKey(const std::string& key) {
        const auto it = loaded.find(key);
        if (it == loaded.end()) return;
        if (--it->second.refs <= 0) loaded.erase(it);
    }

    void Hold(const AssetOperation* op, std::vector<std::string> keys) {
        if (!keys.empty()) holdings[op] = std::move(keys);
    }

    // ---- jobs

    template <class Op>
    std::shared_ptr<Op> AddJob(std::shared_ptr<Op> op, std::function<bool(Job&, std::size_t&)> step) {
        // The job is only queued here and takes its first step in a later Poll, so the caller has
        // the handle before the operation can finish.
        auto job = std::make_unique<Job>();
        Job* raw = job.get();
        job->op = op;
        // The raw pointer stays good when `jobs` grows, because the vector moves the unique_ptrs
        // and not the jobs. The step is owned by the job it points to, so it cannot outlive it.
        job->step = [raw, step = std::move(step)](std::size_t& budget) { return step(*raw, budget); };
        jobs.push_back(std::move(job));
        return op;
    }

    void FailJob(Job& job, std::string error) {
        // The references go back before the operation fails, and clearing `held` keeps a second
        // call from giving them back twice. An operation that is already done keeps its outcome.
        for (const std::string& key : job.held) ReleaseKey(key);
        job.held.clear();
        if (!job.op->IsDone()) job.op->Fail(std::move(error));
        job.finished = true;
    }

    /// The end of a load job whose step is no longer pending, unless the load succeeded: a missing asset fails the
    /// operation with `NoAsset(key)`; a failed load drops the operation's partial result (`drop`), gives back the
    /// references taken and fails it with `what` + ": " + the error; a job released meanwhile (from a per-asset
    /// callback) stays as it is. True when the load succeeded, for the caller to hand its result over.
    bool EndUnlessLoaded(Job& job, StepResult result, std::string_view key, const std::string& what,
                         const std::string& error, const std::function<void()>& drop) {
        if (job.finished) return false;
        if (result == StepResult::Missing) {
            FailJob(job, NoAsset(key));
            return false;
        }
        if (result == StepResult::Failed) {
            FailLoad(job, drop, what + ": " + error);
            return false;
        }
        return true;
    }

    /// Fails a load job: the operation's partial result goes first (`drop`), then its references.
    void FailLoad(Job& job, const std::function<void()>& drop, std::string why) {
        drop();
        FailJob(job, std::move(why));
    }

    /// A load that succeeded: its operation holds the references it took until it is released.
    void SucceedHolding(Job& job) {
        // The keys leave the job for `holdings`, so that each reference has one owner; clearing
        // `held` makes sure that the job has nothing left to give back.
        Hold(job.op.get(), std::move(job.held));
        job.held.clear();
        job.op->Succeed();
    }

    /// Moves the load of the one asset named `key` on, planning it on the first call; the asset lands in `asset`.
    StepResult StepOne(Job& job, std::optional<LoadPlan>& plan, const std::string& key, std::size_t& budget,
                       std::string& error, Asset& asset) {
        // The name is looked up on the first call only. A catalogue loaded while this job waits
        // does not change which entry it gets.
        if (!plan) {
            const auto it = byName.find(key);
            if (it == byName.end()) return StepResult::Missing;
            plan.emplace();
            plan->entries.push_back(it->second);
        }
        return StepLoad(job, *plan, budget, error, [&](const EntryRef&, const Asset& one) { asset = one; });
    }

    /// Moves a load on: first the missing files are fetched, then the assets are decoded within the budget, each
    /// handed to `each` as it is ready.
    StepResult StepLoad(Job& job, LoadPlan& plan, std::size_t& budget, std::string& error,
                        const std::function<void(const EntryRef&, const Asset&)>& each) {
        if (!EnsureCache(error)) return StepResult::Failed;
        // Files are requested once per plan; later frames only look at the downloads collected
        // here. An entry that is already loaded does not ask for its file.
        if (!plan.requested) {
            plan.requested = true;
            for (const EntryRef* ref : MissingFiles(plan.entries))
                if (!loaded.contains(ref->LoadedKey()))
                    plan.downloads.push_back(downloads->Request(*ref->entry, ref->catalogue->source));
        }
        // Nothing is decoded until all files of the plan have arrived. The downloads are checked
        // in order, so a failure is reported once those before it are done.
        for (const auto& download : plan.downloads) {
            if (!download->done) return StepResult::Pending;
            if (!download->error.empty()) {
                error = download->error;
                return StepResult::Failed;
            }
        }
        bool decodedOne = false;
        while (plan.next < plan.entries.size()) {
            const EntryRef& ref = plan.entries[plan.next];
            // Cost is the size of the file, not of the decoded data. An entry that is already
            // loaded costs nothing and passes even with no budget left.
            const std::size_t cost = loaded.contains(ref.LoadedKey()) ? 0 : static_cast<std::size_t>(ref.entry->size);
            // The first asset of a step is decoded whatever it costs, or one larger than the whole
            // budget would never load. With a budget of 4 MB and files of 10 MB and 1 MB, the
            // first is decoded now, the budget drops to 0 and the second waits for the next frame.
            if (decodedOne && cost > budget) return StepResult::Pending;
            std::string key;
            auto asset = Acquire(ref, key, error);
            if (!asset) return StepResult::Failed;
            // Recorded before `each` runs, so a release from inside that callback gives this
            // reference back as well.
            job.held.push_back(key);
            // The min keeps the unsigned budget from wrapping: 4 MB less a cost of 10 MB leaves 0.
            budget -= std::min(budget, cost);
            decodedOne = true;
            ++plan.next;
            job.op->SetProgress(static_cast<float>(plan.next) / static_cast<float>(plan.entries.size()));
            if (each) each(ref, *asset);
            if (job.finished) return StepResult::Failed;  // released from inside the callback
        }
        return StepResult::Done;
    }

    std::shared_ptr<CatalogueOperation> StartCatalogue(std::string location) {
        auto op = std::make_shared<CatalogueOperation>();
        struct Fetch {
            bool answered = false;
            std::optional<std::string> text;
            std::string error;
        };
        // Shared by the fetch callback and the job, so the answer has a place to go whichever of
        // the two lives longer.
        auto fetch = std::make_shared<Fetch>();
        std::shared_ptr<ContentSource> source;
        std::string openError;
        if (!location.empty()) {
            // One HTTP client is made at the first HTTP location and then shared by later
            // catalogues.
            if (IsHttpLocation(location) && !http) http = std::make_unique<HttpClient>(runtime, settings.http);
            source = OpenContentSource(location, http.get(), settings.sources, &openError);
            if (source) {
                pendingSources.push_back(source);
                source->FetchCatalogue([fetch](std::optional<std::string> text, std::string error) {
                    fetch->answered = true;
                    fetch->text = std::move(text);
                    fetch->error = std::move(error);
                });
            }
        }
        // The fetch has already begun, but its outcome, including a failure to open the source, is
        // reported through the operation from a later Poll.
        return AddJob(op, [this, op, fetch, source, location, openError](Job& job, std::size_t&) {
            std::string error;
            if (!EnsureCache(error)) {
                FailJob(job, error);
                return true;
            }
            // An empty location asks for the cache alone: the operation succeeds without a
            // catalogue once the cache is ready.
            if (location.empty()) {
                op->Succeed();
                return true;
            }
            if (!source) {
                FailJob(job, "cannot open the catalogue " + location + ": " + openError);
                return true;
            }
            if (!fetch->answered) return false;
            // The answer is in, so the source no longer counts as loading, even if the text is
            // missing or does not parse.
            std::erase(pendingSources, source);
            if (!fetch->text) {
                FailJob(job, fetch->error);
                return true;
            }
            auto manifest = CatalogueManifest::Parse(*fetch->text, &error);
            if (!manifest) {
                FailJob(job, "the catalogue " + location + " is not usable: " + error);
                return true;
            }
            auto catalogue = std::make_shared<LoadedCatalogue>();
            // A reload gets a fresh id too, which keeps its assets from being mixed up with those
            // loaded from the earlier manifest.
            catalogue->id = nextCatalogueId++;
            catalogue->location = location;
            catalogue->source = source;
            catalogue->manifest = std::move(*manifest);
            for (const CatalogueLabel& label : catalogue->manifest.labels) op->labels_.push_back(label.label);
            bool replaced = false;
            // A catalogue from the same location takes the place of the old one. Its position
            // matters, because RebuildIndex lets earlier catalogues win on equal names.
            for (auto& existing : catalogues) {
                if (existing->location != location) continue;
                existing = catalogue;
                replaced = true;
            }
            if (!replaced) catalogues.push_back(catalogue);
            // The index is rebuilt before the operation succeeds, so the new labels and names can
            // be looked up by then.
            RebuildIndex();
            op->Succeed();
            return true;
        });
    }

    // ---- instances

    void ForgetInstance(std::map<GameObject*, Instance>::iterator it) {
        // Ends the catalogue's part in an instance without destroying the object: the template's
        // reference goes back and the operation is marked released, so a later Release of its
        // handle answers false. `it` is invalid afterwards.
        ReleaseKey(it->second.key);
        if (auto op = it->second.op.lock()) {
            op->instance_ = nullptr;
            op->released_ = true;
        }
        instances.erase(it);
    }

    void SweepInstances() {
        for (auto it = instances.begin(); it != instances.end();) {
            // Taken first because ForgetInstance erases `it`; erasing from a map leaves its other
            // iterators valid.
            auto next = std::next(it);
            const auto object = it->second.object.lock();
            // Objects that the game destroyed on its own give back their template reference here.
            if (!object || object->IsDestroyed()) ForgetInstance(it);
            it = next;
        }
    }

    void Poll() {
        // Transfers come before jobs, so a download that Collect finishes in this frame can be
        // used by the jobs in the same frame.
        SweepInstances();
        if (downloads) downloads->StartQueued();
        for (const auto& catalogue : catalogues) catalogue->source->Poll();
        // Goes over a copy, which holds the sources and is not affected if the list changes during
        // a source's Poll.
        for (const auto& source : std::vector(pendingSources)) source->Poll();
        if (downloads) downloads->Collect();

        // One budget for all jobs of the frame, spent in the order in which they were started. A
        // job that finds it used up can still decode one asset.
        std::size_t budget = settings.decodeBytesPerFrame;
        const std::size_t count = jobs.size();  // jobs started from callbacks wait for the next frame
        for (std::size_t i = 0; i < count; ++i) {
            // Reached by index because a step may run a callback that starts a new operation, and
            // the growing vector would invalidate iterators.
            Job* job = jobs[i].get();
            if (job->finished) continue;
            // An exception fails only the job that threw it; the others still get their step.
            try {
                if (job->step(budget)) job->finished = true;
            } catch (const std::exception& e) {
                runtime.log().Error(std::string("asset catalogue: an operation failed: ") + e.what());
                FailJob(*job, e.what());
            }
        }
        // Jobs are erased only after the loop, when no step is running. Their plans go with them,
        // so DropUnwanted runs after the downloads those held have been let go.
        std::erase_if(jobs, [](const auto& job) { return job->finished; });
        if (downloads) downloads->DropUnwanted();
    }
};

AssetCatalogue::AssetCatalogue(Runtime& runtime, AssetCatalogueSettings settings)
    : impl_(std::make_unique<Impl>(runtime, std::move(settings))) {
    impl_->hookId = runtime.AddFrameHook(FramePhase::BeforeUpdate, [this] { Poll(); });
}

AssetCatalogue::~AssetCatalogue() {
    // The hook captures `this`, so it is removed before anything it uses is torn down.
    impl_->runtime.RemoveFrameHook(impl_->hookId);
    for (auto& job : impl_->jobs)
        if (!job->op->IsDone()) job->op->Fail("the asset catalogue was closed");
    impl_->jobs.clear();
    if (impl_->downloads) impl_->downloads->CancelAll("the asset catalogue was closed");
    // Sources go before the downloads whose sinks they hold, and before the HTTP client they read catalogues with.
    impl_->catalogues.clear();
    impl_->pendingSources.clear();
    impl_->downloads.reset();
    impl_->http.reset();
}

// Unlike LoadCatalogue, accepts an empty location, which prepares the cache and loads no
// catalogue.
std::shared_ptr<CatalogueOperation> AssetCatalogue::Initialize(std::string location) {
    return impl_->StartCatalogue(std::move(location));
}

std::shared_ptr<CatalogueOperation> AssetCatalogue::LoadCatalogue(std::string location) {
    if (location.empty()) {
        auto op = std::make_shared<CatalogueOperation>();
        // The mistake is reported like any other failure, through the handle on a later frame.
        return impl_->AddJob(op, [this](Impl::Job& job, std::size_t&) {
            impl_->FailJob(job, "no catalogue location given");
            return true;
        });
    }
    return impl_->StartCatalogue(std::move(location));
}

// True from the first successful EnsureCache, whichever operation called it; it does not tell
// whether a catalogue is loaded.
bool AssetCatalogue::IsInitialized() const { return impl_->cache != nullptr; }

bool AssetCatalogue::IsLoadingCatalogue() const { return !impl_->pendingSources.empty(); }

std::shared_ptr<DownloadSizeOperation> AssetCatalogue::GetDownloadSize(std::string label) {
    auto op = std::make_shared<DownloadSizeOperation>();
    return impl_->AddJob(op, [this, op, label = std::move(label)](Impl::Job& job, std::size_t&) {
        std::string error;
        const auto* entries = impl_->FindLabel(label);
        if (!entries) error = Impl::NoLabel(label);
        if (!error.empty() || !impl_->EnsureCache(error)) {
            impl_->FailJob(job, error);
            return true;
        }
        // Each missing file counts once: two entries sharing a 5 MB file and a third of 2 MB that
        // is already cached add up to 5 MB.
        for (const EntryRef* ref : impl_->MissingFiles(*entries)) op->bytes_ += ref->entry->size;
        op->Succeed();
        return true;
    });
}

std::shared_ptr<DownloadOperation> AssetCatalogue::DownloadDependencies(std::string label) {
    auto op = std::make_shared<DownloadOperation>();
    // Empty until the first step has made the requests. It sits behind a shared_ptr because the
    // step's lambda is not mutable and has to keep it between frames.
    auto pending = std::make_shared<std::optional<std::vector<std::shared_ptr<const CacheDownload>>>>();
    return impl_->AddJob(op, [this, op, pending, label = std::move(label)](Impl::Job& job, std::size_t&) {
        if (!*pending) {
            std::string error;
            const auto* entries = impl_->FindLabel(label);
            if (!entries) error = Impl::NoLabel(label);
            if (!error.empty() || !impl_->EnsureCache(error)) {
                impl_->FailJob(job, error);
                return true;
            }
            pending->emplace();
            for (const EntryRef* ref : impl_->MissingFiles(*entries)) {
                (*pending)->push_back(impl_->downloads->Request(*ref->entry, ref->catalogue->source));
                op->totalBytes_ += ref->entry->size;
            }
        }
        std::uint64_t arrived = 0;
        bool allDone = true;
        std::size_t failed = 0;
        std::string firstError;
        for (const auto& download : **pending) {
            // Capped at the catalogue's size, so that no file contributes more than its share of
            // `totalBytes_`.
            arrived += std::min(download->received, download->entry.size);
            allDone &= download->done;
            // Counts every failure but keeps only the text of the first.
            if (download->done && !download->error.empty() && failed++ == 0) firstError = download->error;
        }
        // The figure never goes back: if 6 MB were reported and the downloads now add up to 2 MB,
        // it stays at 6 MB.
        op->downloadedBytes_ = std::max(op->downloadedBytes_, arrived);
        // With no file missing the total is 0 and there is nothing to divide by; the operation
        // then succeeds in this same step.
        if (op->totalBytes_ > 0)
            op->SetProgress(static_cast<float>(static_cast<double>(op->downloadedBytes_) /
                                               static_cast<double>(op->totalBytes_)));
        // Waits for the remaining files even after one has failed, so the message can give a final
        // count such as "2 of 5 files".
        if (!allDone) return false;
        if (failed > 0) {
            impl_->FailJob(job, std::to_string(failed) + " of " + std::to_string((*pending)->size()) + " files of \"" +
                                    label + "\" could not be downloaded; " + firstError);
            return true;
        }
        op->Succeed();
        return true;
    });
}

std::shared_ptr<LoadAssetsOperation> AssetCatalogue::LoadAssets(std::string label, AssetCallback perAsset) {
    auto op = std::make_shared<LoadAssetsOperation>();
    op->label_ = label;
    auto plan = std::make_shared<std::optional<LoadPlan>>();
    return impl_->AddJob(op, [this, op, plan, label = std::move(label), perAsset = std::move(perAsset)](
                                 Impl::Job& job, std::size_t& budget) {
        if (!*plan) {
            const auto* entries = impl_->FindLabel(label);
            if (!entries) {
                impl_->FailJob(job, Impl::NoLabel(label));
                return true;
            }
            // The label's entries are copied into the plan, since the index may be rebuilt before
            // the load ends.
            plan->emplace();
            (*plan)->entries = *entries;
        }
        std::string error;
        const auto result = impl_->StepLoad(job, **plan, budget, error, [&](const EntryRef& ref, const Asset& asset) {
            // Stored before the callback runs, so the operation already lists the asset when the
            // game hears of it.
            op->assets_.push_back(LoadedAsset{ref.entry->name, asset});
            if (!perAsset) return;
            // A callback that throws is logged and the load goes on; the asset stays in the result
            // with its reference.
            try {
                perAsset(ref.entry->name, asset);
            } catch (const std::exception& e) {
                impl_->runtime.log().Error("asset catalogue: the per-asset callback of \"" + label +
                                           "\" failed: " + e.what());
            }
        });
        if (result == StepResult::Pending) return false;
        if (impl_->EndUnlessLoaded(job, result, label, "cannot load the label \"" + label + "\"", error,
                                   [&] { op->assets_.clear(); }))
            impl_->SucceedHolding(job);
        return true;
    });
}

std::shared_ptr<LoadAssetOperation> AssetCatalogue::LoadAsset(std::string key) {
    auto op = std::make_shared<LoadAssetOperation>();
    op->key_ = key;
    auto plan = std::make_shared<std::optional<LoadPlan>>();
    return impl_->AddJob(op, [this, op, plan, key = std::move(key)](Impl::Job& job, std::size_t& budget) {
        std::string error;
        // StepOne writes straight into the operation's asset, which is why a failure has to clear
        // it again.
        const auto result = impl_->StepOne(job, *plan, key, budget, error, op->asset_);
        if (result == StepResult::Pending) return false;
        if (impl_->EndUnlessLoaded(job, result, key, "cannot load \"" + key + "\"", error, [&] { op->asset_ = {}; }))
            impl_->SucceedHolding(job);
        return true;
    });
}

std::shared_ptr<InstantiateOperation> AssetCatalogue::InstantiateAsync(std::string key, Vec3 position, Quat rotation,
                                                                       GameObject* parent, std::string instanceName) {
    auto op = std::make_shared<InstantiateOperation>();
    op->key_ = key;
    auto plan = std::make_shared<std::optional<LoadPlan>>();
    // The load may take several frames, in which the parent can disappear, so it is held weakly.
    // `hasParent` tells a parent that is gone from one that was never given, as both lock to null.
    std::weak_ptr<GameObject> parentRef = parent ? parent->Ref() : std::weak_ptr<GameObject>();
    return impl_->AddJob(op, [this, op, plan, key = std::move(key), position, rotation, parentRef,
                              hasParent = parent != nullptr, instanceName = std::move(instanceName)](
                                 Impl::Job& job, std::size_t& budget) {
        std::string error;
        const auto result = impl_->StepOne(job, *plan, key, budget, error, op->asset_);
        if (result == StepResult::Pending) return false;
        const std::string what = "cannot instantiate \"" + key + "\"";
        const auto drop = [&] { op->asset_ = {}; };
        if (!impl_->EndUnlessLoaded(job, result, key, what, error, drop)) return true;
        // Failures after the load still have the template's reference to give back, which FailLoad
        // does. It answers true so that the step can return it directly.
        auto fail = [&](const std::string& why) {
            impl_->FailLoad(job, drop, what + ": " + why);
            return true;
        };
        const ObjectTemplate* tmpl = op->asset_.As<ObjectTemplate>();
        if (!tmpl) return fail("it is a " + op->asset_.kind() + " asset, not a template");
        if (!impl_->runtime.HasTemplate(tmpl->templateName))
            return fail("the runtime has no template named \"" + tmpl->templateName + "\"");
        const auto parentObject = parentRef.lock();
        if (hasParent && (!parentObject || parentObject->IsDestroyed())) return fail("its parent is gone");
        GameObject* object = impl_->runtime.Instantiate(TemplateData{tmpl->templateName, key, tmpl->data}, position,
                                                        rotation, parentObject.get(), instanceName);
        if (!object) return fail("the template \"" + tmpl->templateName + "\" built nothing");
        // The plan has a single entry, so `held` has exactly one key. It passes to the instance,
        // and clearing `held` leaves the instance as its only owner.
        impl_->instances[object] = Impl::Instance{object->Ref(), job.held.front(), op};
        job.held.clear();
        op->instance_ = object;
        op->Succeed();
        return true;
    });
}

bool AssetCatalogue::Release(const std::shared_ptr<AssetOperation>& handle) {
    if (!handle || handle->released_) return false;
    // An operation still under way is cancelled: FailJob gives back what it took so far, and the
    // finished job is erased by Poll.
    for (auto& job : impl_->jobs) {
        if (job->op != handle || job->finished) continue;
        impl_->FailJob(*job, "released before it completed");
        handle->released_ = true;
        return true;
    }
    // Releasing a finished instantiation destroys its object; ReleaseInstance marks the handle as
    // released through ForgetInstance.
    if (auto* instantiate = dynamic_cast<InstantiateOperation*>(handle.get()); instantiate && instantiate->instance_)
        return ReleaseInstance(instantiate->instance_);
    // Only loads that succeeded have holdings. Other finished operations, such as a download, are
    // just marked, so a second Release answers false.
    if (const auto it = impl_->holdings.find(handle.get()); it != impl_->holdings.end()) {
        for (const std::string& key : it->second) impl_->ReleaseKey(key);
        impl_->holdings.erase(it);
    }
    handle->released_ = true;
    return true;
}

bool AssetCatalogue::ReleaseInstance(GameObject* instance) {
    const auto it = impl_->instances.find(instance);
    if (it == impl_->instances.end()) return false;
    const auto object = it->second.object.lock();
    if (!object || object.get() != instance) {
        // Long gone: the pointer may name a newer object now, which the catalogue did not build.
        impl_->ForgetInstance(it);
        return false;
    }
    // An object already marked destroyed is not destroyed again, but its reference still goes back
    // and the answer is true.
    if (!object->IsDestroyed()) impl_->runtime.Destroy(object.get());
    impl_->ForgetInstance(it);
    return true;
}

bool AssetCatalogue::IsValidKey(std::string_view key) const { return impl_->byName.contains(key); }

bool AssetCatalogue::HasLabel(std::string_view label) const { return impl_->byLabel.contains(label); }

// Names come in index order; an unknown label gives an empty list.
std::vector<std::string> AssetCatalogue::AssetNames(std::string_view label) const {
    std::vector<std::string> names;
    if (const auto* entries = impl_->FindLabel(label))
        for (const EntryRef& ref : *entries)
            names.push_back(ref.entry->name);
    return names;
}

std::vector<std::string> AssetCatalogue::Labels() const { return impl_->labelOrder; }

std::vector<std::string> AssetCatalogue::CatalogueVersions() const {
    std::vector<std::string> versions;
    for (const auto& catalogue : impl_->catalogues) versions.push_back(catalogue->manifest.catalogueVersion);
    return versions;
}

// Replaces an earlier decoder of the same type. Assets held as raw JSON change only when Acquire
// next takes a reference on them.
void AssetCatalogue::RegisterDecoder(std::string typeName, DataDecoder decoder) {
    impl_->decoders[std::move(typeName)] = std::move(decoder);
}

// Counts only the entry that the name index points to. References taken through another label with
// the same name, or from a catalogue that has since been reloaded, are under other keys and do not
// show here.
int AssetCatalogue::ReferenceCount(std::string_view key) const {
    const auto named = impl_->byName.find(key);
    if (named == impl_->byName.end()) return 0;
    const auto it = impl_->loaded.find(named->second.LoadedKey());
    return it == impl_->loaded.end() ? 0 : it->second.refs;
}

std::size_t AssetCatalogue::LoadedAssetCount() const { return impl_->loaded.size(); }

const std::filesystem::path& AssetCatalogue::cacheFolder() const {
    return impl_->cache ? impl_->cache->folder() : impl_->noFolder;
}

void AssetCatalogue::Poll() { impl_->Poll(); }

void AssetCatalogue::WaitForActivity(std::chrono::milliseconds timeout) {
    for (const auto& catalogue : impl_->catalogues) {
        // Waits on the first busy source only, so the timeout is spent once and not once per
        // catalogue.
        if (!catalogue->source->HasPendingWork()) continue;
        catalogue->source->WaitForActivity(timeout);
        return;
    }
    if (impl_->http && impl_->http->PendingCount() > 0) impl_->http->WaitForActivity(timeout);
}

bool AssetCatalogue::Settle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Only the transfers move here: the sources' file transfers and the catalogue texts on their HTTP client.
        // No operation steps, so nothing the game sees changes before the next frame.
        if (impl_->downloads) {
            impl_->downloads->StartQueued();
            for (const auto& catalogue : impl_->catalogues)
                catalogue->source->Poll();
            // Collect follows the polls so that the check below sees transfers that have just
            // ended.
            impl_->downloads->Collect();
        }
        const bool downloading = impl_->downloads && impl_->downloads->HasPending();
        const bool fetching = impl_->http && impl_->http->HasTransfersUnderWay();
        if (!downloading && !fetching) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Tested after a round of transfers, so even a timeout of zero moves them once before the
        // answer is false.
        if (left.count() <= 0) return false;
        // Short waits: a source holds back what is over its per-frame budget without any news to wake a longer one.
        const auto step = std::min(left, std::chrono::milliseconds(2));
        if (fetching) {
            impl_->http->Settle(step);
        } else {
            for (const auto& catalogue : impl_->catalogues) {
                if (!catalogue->source->HasPendingWork()) continue;
                catalogue->source->WaitForActivity(step);
                break;
            }
        }
    }
}

// A released job still counts until the next Poll erases it.
bool AssetCatalogue::HasPendingWork() const {
    return !impl_->jobs.empty() || (impl_->downloads && impl_->downloads->HasPending());
}

}  // namespace engine
