#pragma once

// For engine sources that drive libcurl themselves; nothing outside engine/ includes this header.
#include <curl/curl.h>

namespace engine::detail {

/// Lets every transfer of `multi` move as far as it can without waiting, then removes each one that ended from
/// `multi` and hands `finished` its CURLINFO_PRIVATE pointer (as `Transfer*`) and its result.
template <class Transfer, class Finished>
void PerformAndCollect(CURLM* multi, Finished&& finished) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* done = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi, message->easy_handle);
        finished(done, code);
    }
}

}  // namespace engine::detail
