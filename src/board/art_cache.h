#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>
#include <optional>

namespace pelvaro {

// Pictures drawn or decoded once and shared by every widget that paints them
// (the decoded skins, the fitted skins and their shadow layers, board
// shadows, board-sized frames and cards), under one byte budget: the least
// recently used go first, so the screen in view keeps its art while the
// sizes and screens left behind do not pile up. A null picture is kept too
// (an asset that cannot be drawn is not tried again). Safe on any thread.
class ArtCache {
public:
    explicit ArtCache(qsizetype budgetBytes) : budget_(budgetBytes) {}

    // A hit becomes the most recently used.
    std::optional<QImage> find(const QString& key);
    bool contains(const QString& key) const;
    // The newest picture stays even when it alone is over the budget.
    void insert(const QString& key, const QImage& image);
    void remove(const QString& key);
    void clear();

    qsizetype bytes() const;
    qsizetype budget() const;
    void setBudget(qsizetype budgetBytes);

private:
    struct Entry {
        QImage image;
        std::list<QString>::iterator use;
    };
    void removeLocked(const QString& key);

    mutable QMutex mutex_;
    qsizetype budget_;
    qsizetype bytes_ = 0;
    QHash<QString, Entry> entries_;
    std::list<QString> uses_;  // least recently used first
};

// The process's one cache of board and card art. Its pictures come from the
// read-only assets and the theme's colours in the key, so every container
// shares them.
ArtCache& artCache();

}  // namespace pelvaro
