#pragma once
// The live window's displayed picture and the newest stored picture. The video
// thread publishes whole pictures; painting and snapshots take a shared copy under
// the lock, so they never see a half-copied picture.

#include <QImage>
#include <cstdint>
#include <mutex>

class LiveDisplay {
  public:
    // Copies a 32-bit B,G,R,A picture in as the displayed picture. False for a size
    // that is not positive or a picture that cannot be allocated.
    bool Publish(const std::uint8_t* bgra, int width, int height);
    // The displayed picture (null when none); a cheap shared copy.
    QImage Picture() const;
    void SetStoredPicture(QImage picture);
    QImage StoredPicture() const;
    // Drops both pictures (the live view closed).
    void Clear();

  private:
    mutable std::mutex lock_;  // guards picture_, spare_ and stored_
    QImage picture_;
    QImage spare_;  // the previous picture, reused for the next copy
    QImage stored_;
};
