#pragma once

#include "core/store/RecordKind.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vorn {

/// What happened to one record in a write, by the record's key (a download's id).
enum class RecordChange { inserted, updated, removed };

/// What one or more committed writes changed in the records of one kind, by key: each
/// key once, with what it amounts to in the end (inserted then updated is inserted;
/// anything then removed is removed; removed then inserted is updated). `everything` is
/// set when a write changed records without saying which, so that an observer reads all
/// of them again. A plain value; any thread.
class RecordChanges {
public:
    void note(std::int64_t key, RecordChange change);
    /// Adds the changes of a later write.
    void merge(const RecordChanges& later);
    void markEverything() { m_everything = true; }

    [[nodiscard]] bool everything() const { return m_everything; }
    [[nodiscard]] bool empty() const { return !m_everything && m_keys.empty(); }
    /// The keys of each sort, in ascending order.
    [[nodiscard]] std::vector<std::int64_t> inserted() const { return keysOf(RecordChange::inserted); }
    [[nodiscard]] std::vector<std::int64_t> updated() const { return keysOf(RecordChange::updated); }
    [[nodiscard]] std::vector<std::int64_t> removed() const { return keysOf(RecordChange::removed); }
    /// Every key with what happened to it, in ascending key order.
    [[nodiscard]] const std::map<std::int64_t, RecordChange>& byKey() const { return m_keys; }

    bool operator==(const RecordChanges&) const = default;

private:
    [[nodiscard]] std::vector<std::int64_t> keysOf(RecordChange change) const;

    std::map<std::int64_t, RecordChange> m_keys;
    bool m_everything = false;
};

/// The changes of one commit (or of several merged), per record kind.
class ChangeSet {
public:
    /// The changes to records of `kind` (empty when none).
    [[nodiscard]] const RecordChanges& of(RecordKind kind) const;
    [[nodiscard]] RecordChanges& edit(RecordKind kind) { return m_kinds[kind]; }
    void merge(const ChangeSet& later);
    void clear() { m_kinds.clear(); }

private:
    std::map<RecordKind, RecordChanges> m_kinds;
};

} // namespace vorn
