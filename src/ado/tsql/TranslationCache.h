#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ado/tsql/Program.h"

namespace tsql {

// Translated batches by (T-SQL text, dialect, catalogue version). Shared by every thread: the
// map is split into shards, each behind a reader-writer lock, and a lookup hashes the text once
// and copies nothing. A shard that reaches its share of `capacity` is emptied before it takes a
// new entry (texts built with literal values are many; translations of an old catalogue version
// are never asked for again), so the cache holds at most `capacity` entries.
class TranslationCache {
  public:
    explicit TranslationCache(std::size_t capacity = 8192);

    std::shared_ptr<const Program> Find(std::string_view text, Dialect dialect, std::uint64_t version) const;
    void Insert(std::string_view text, Dialect dialect, std::uint64_t version,
                std::shared_ptr<const Program> program);
    std::size_t Size() const;

  private:
    struct Key {
        std::string text;
        Dialect dialect;
        std::uint64_t version;
        std::size_t hash;
    };
    struct KeyView {
        std::string_view text;
        Dialect dialect;
        std::uint64_t version;
        std::size_t hash;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const Key& k) const noexcept { return k.hash; }
        std::size_t operator()(const KeyView& k) const noexcept { return k.hash; }
    };
    struct Equal {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return a.hash == b.hash && a.version == b.version && a.dialect == b.dialect &&
                   std::string_view(a.text) == std::string_view(b.text);
        }
    };
    struct Shard {
        mutable std::shared_mutex mutex;
        std::unordered_map<Key, std::shared_ptr<const Program>, Hash, Equal> entries;
    };
    static constexpr std::size_t kShards = 16;

    static KeyView ViewOf(std::string_view text, Dialect dialect, std::uint64_t version);
    Shard& ShardOf(std::size_t hash) const { return shards_[(hash >> 7) % kShards]; }

    mutable std::array<Shard, kShards> shards_;
    std::size_t shardCapacity_;
};

}  // namespace tsql
