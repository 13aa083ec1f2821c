#pragma once

#include "core/foundation/Queue.h"

#include <utility>

namespace vorn {

/// Runs `work` on the global pool and hands its result to `completion` on `resultQueue`.
/// Used by the media conversions, which must never block the main queue.
template <class Work, class Completion> void runInBackground(QueuePtr resultQueue, Work work, Completion completion) {
    Queue::global()->async(
        [resultQueue = std::move(resultQueue), work = std::move(work), completion = std::move(completion)]() mutable {
            auto result = work();
            resultQueue->async([completion = std::move(completion), result = std::move(result)]() mutable {
                completion(std::move(result));
            });
        });
}

} // namespace vorn
