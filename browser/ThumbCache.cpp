/*
 * Keeps thumbnails in a list ordered by use, with a hash map from each key to its list node, so
 * finding, using and dropping an entry needs no search.
 */
#include "browser/ThumbCache.h"

#include <functional>

ThumbKey KeyOf(const MediaFile& file) {
    return {file.path, file.timeNs, file.size};
}

std::size_t ThumbKeyHash::operator()(const ThumbKey& key) const {
    std::size_t h = std::hash<std::string>()(key.path);
    // Each field's hash is mixed into the running value along with shifted copies of it, so time
    // and size change the result as well as the path.
    h ^= std::hash<std::int64_t>()(key.timeNs) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<std::int64_t>()(key.size) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

const QImage* ThumbCache::Find(const ThumbKey& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) {
        return nullptr;
    }
    // Splicing moves the node to the front without invalidating the map's iterator.
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->thumb;
}

void ThumbCache::Insert(const ThumbKey& key, QImage thumb) {
    if (const auto found = index_.find(key); found != index_.end()) {
        found->second->thumb = std::move(thumb);
        entries_.splice(entries_.begin(), entries_, found->second);
        return;
    }
    entries_.push_front({key, std::move(thumb)});
    index_.emplace(key, entries_.begin());
    // Drops from the back, the least recently used; a capacity of 0 leaves the cache empty after
    // each insert.
    while (entries_.size() > capacity_) {
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

void ThumbCache::Remove(const ThumbKey& key) {
    if (const auto found = index_.find(key); found != index_.end()) {
        entries_.erase(found->second);
        index_.erase(found);
    }
}
