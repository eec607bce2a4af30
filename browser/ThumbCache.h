#pragma once
// The thumbnails made so far, at most a fixed number, the least recently used
// dropped first. A file is known by its path, last-write time and size, so a
// file written anew (an annotated picture) is made again. Kept in memory only:
// no copy of a clinical picture leaves the patient's folder. Interface thread.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "store/MediaListing.h"

struct ThumbKey {
    std::string path;
    std::int64_t timeNs = 0;
    std::int64_t size = 0;
    bool operator==(const ThumbKey&) const = default;
};

ThumbKey KeyOf(const MediaFile& file);

struct ThumbKeyHash {
    std::size_t operator()(const ThumbKey& key) const;
};

class ThumbCache {
  public:
    // 512 thumbnails of 208 x 117 x 4 bytes are about 50 MB.
    static constexpr std::size_t kDefaultCapacity = 512;

    explicit ThumbCache(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // The thumbnail made for the file and marks it used; null when none was
    // made yet. A null image inside means the file could not be read.
    const QImage* Find(const ThumbKey& key);
    // Marks the file's thumbnail used, if there is one.
    void Touch(const ThumbKey& key) { Find(key); }
    bool Contains(const ThumbKey& key) const { return index_.count(key) != 0; }
    // Adds or replaces the file's thumbnail (a null image for an unreadable
    // file), dropping the least recently used beyond the capacity.
    void Insert(const ThumbKey& key, QImage thumb);
    void Remove(const ThumbKey& key);
    std::size_t Size() const { return entries_.size(); }

  private:
    struct Entry {
        ThumbKey key;
        QImage thumb;
    };
    std::size_t capacity_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<ThumbKey, std::list<Entry>::iterator, ThumbKeyHash> index_;
};
