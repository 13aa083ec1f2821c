/*
 * Folds successive changes into one net change per key; both merges replay the later side through
 * `note`, so call order decides the outcome.
 */
#include "core/store/RecordChanges.h"

namespace vorn {

void RecordChanges::note(std::int64_t key, RecordChange change) {
    const auto [entry, added] = m_keys.try_emplace(key, change);
    if (added) {
        return;
    }
    RecordChange& known = entry->second;
    if (change == RecordChange::removed) {
        // An insert followed by a removal keeps its key, so an observer may be told to remove a
        // record it never received.
        known = RecordChange::removed;
    } else if (known == RecordChange::removed) {
        // Gone and back within the changes: to an observer that saw it before, it changed.
        known = RecordChange::updated;
    } else if (known == RecordChange::updated && change == RecordChange::inserted) {
        known = RecordChange::inserted;
    }
}

void RecordChanges::merge(const RecordChanges& later) {
    m_everything = m_everything || later.m_everything;
    for (const auto& [key, change] : later.m_keys) {
        // Removed here and inserted in `later` gives updated; merged the other way round, the same
        // pair gives removed.
        note(key, change);
    }
}

std::vector<std::int64_t> RecordChanges::keysOf(RecordChange change) const {
    std::vector<std::int64_t> keys;
    for (const auto& [key, what] : m_keys) {
        if (what == change) {
            keys.push_back(key);
        }
    }
    return keys;
}

const RecordChanges& ChangeSet::of(RecordKind kind) const {
    // Static, so the reference returned for an absent kind stays valid.
    static const RecordChanges none;
    const auto found = m_kinds.find(kind);
    return found == m_kinds.end() ? none : found->second;
}

void ChangeSet::merge(const ChangeSet& later) {
    for (const auto& [kind, changes] : later.m_kinds) {
        // A kind not yet present starts empty here, so it takes on the later changes unaltered.
        m_kinds[kind].merge(changes);
    }
}

} // namespace vorn
