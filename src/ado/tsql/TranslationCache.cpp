/*
 * Keeps translated programs in sixteen shards, chosen by a hash of text, dialect and version that
 * is computed once per call. Find takes a shard's shared lock and looks up with a view that copies
 * nothing. Insert takes the exclusive lock and copies the text only into the stored key.
 */
#include "ado/tsql/TranslationCache.h"

#include <functional>
#include <mutex>

namespace tsql {

TranslationCache::TranslationCache(std::size_t capacity)
    : shardCapacity_(capacity / kShards > 0 ? capacity / kShards : 1) {}

TranslationCache::KeyView TranslationCache::ViewOf(std::string_view text, Dialect dialect,
                                                   std::uint64_t version) {
    std::size_t h = std::hash<std::string_view>{}(text);
    // The version and then the dialect are mixed into the text's hash, so equal texts under
    // different versions or dialects usually land in different buckets.
    h ^= (version + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    h ^= static_cast<std::size_t>(dialect) * 0x100000001b3ull;
    return KeyView{text, dialect, version, h};
}

std::shared_ptr<const Program> TranslationCache::Find(std::string_view text, Dialect dialect,
                                                      std::uint64_t version) const {
    KeyView key = ViewOf(text, dialect, version);
    Shard& shard = ShardOf(key.hash);
    std::shared_lock lock(shard.mutex);
    // Because Hash and Equal are transparent, the KeyView finds a stored Key without building a
    // string.
    auto it = shard.entries.find(key);
    return it == shard.entries.end() ? nullptr : it->second;
}

void TranslationCache::Insert(std::string_view text, Dialect dialect, std::uint64_t version,
                              std::shared_ptr<const Program> program) {
    KeyView view = ViewOf(text, dialect, version);
    Shard& shard = ShardOf(view.hash);
    std::unique_lock lock(shard.mutex);
    // A full shard is emptied before it takes a new key; replacing a key it already holds never
    // empties it.
    if (shard.entries.size() >= shardCapacity_ && !shard.entries.contains(view)) shard.entries.clear();
    shard.entries.insert_or_assign(Key{std::string(text), dialect, version, view.hash}, std::move(program));
}

std::size_t TranslationCache::Size() const {
    std::size_t n = 0;
    for (const Shard& shard : shards_) {
        std::shared_lock lock(shard.mutex);
        n += shard.entries.size();
    }
    return n;
}

}  // namespace tsql
