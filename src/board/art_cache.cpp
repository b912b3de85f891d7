#include "board/art_cache.h"


namespace pelvaro {

std::optional<QImage> ArtCache::find(const QString& key) {
    const QMutexLocker lock(&mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    uses_.splice(uses_.end(), uses_, it->use);
    return it->image;
}

bool ArtCache::contains(const QString& key) const {
    const QMutexLocker lock(&mutex_);
    return entries_.contains(key);
}

void ArtCache::insert(const QString& key, const QImage& image) {
    const QMutexLocker lock(&mutex_);
    removeLocked(key);
    uses_.push_back(key);
    entries_.insert(key, {image, std::prev(uses_.end())});
    bytes_ += image.sizeInBytes();
    keepWithinBudgetLocked();
}

void ArtCache::keepWithinBudgetLocked() {
    while (bytes_ > budget_ && uses_.size() > 1) {
        ++givenUp_.pictures;
        givenUp_.bytes += entries_.value(uses_.front()).image.sizeInBytes();
        removeLocked(uses_.front());
    }
}

void ArtCache::remove(const QString& key) {
    const QMutexLocker lock(&mutex_);
    removeLocked(key);
}

void ArtCache::removeLocked(const QString& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    bytes_ -= it->image.sizeInBytes();
    uses_.erase(it->use);
    entries_.erase(it);
}

void ArtCache::clear() {
    const QMutexLocker lock(&mutex_);
    entries_.clear();
    uses_.clear();
    bytes_ = 0;
}

qsizetype ArtCache::bytes() const {
    const QMutexLocker lock(&mutex_);
    return bytes_;
}

qsizetype ArtCache::budget() const {
    const QMutexLocker lock(&mutex_);
    return budget_;
}

void ArtCache::setBudget(qsizetype budgetBytes) {
    const QMutexLocker lock(&mutex_);
    budget_ = budgetBytes;
    keepWithinBudgetLocked();
}

ArtCache::GivenUp ArtCache::givenUp() const {
    const QMutexLocker lock(&mutex_);
    return givenUp_;
}

ArtCache& artCache() {
    // A tour of every screen keeps about 30 MB of board art (boards at nine
    // sizes with the decoded skins they are fitted from, the Studio's frame,
    // the wood board): all of it stays, so a screen opened again blits what
    // it drew before.
    static auto* cache = new ArtCache(40 << 20);
    return *cache;
}

ArtCache& lookCache() {
    // A tour of every screen at 1280x720 asks for about 26 MB of looks (two
    // window-sized backdrops of 3.6 MB each, the Studio's framed box, seven
    // move lists' cards, Home's looks, the sign-in panel, leaderboard rows,
    // covers). Keeping all of it cost the process 7-9 MB, over its memory
    // goal, and measured no gain in the entrance frames.
    static auto* cache = new ArtCache(20 << 20);
    return *cache;
}

}  // namespace pelvaro
