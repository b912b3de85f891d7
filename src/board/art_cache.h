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

    // What the budget made it give up so far: a cache too small for what a
    // screen shows again makes the same art again (the benchmarks print it).
    struct GivenUp {
        qint64 pictures = 0;
        qint64 bytes = 0;
    };
    GivenUp givenUp() const;

private:
    struct Entry {
        QImage image;
        std::list<QString>::iterator use;
    };
    void removeLocked(const QString& key);
    void keepWithinBudgetLocked();

    mutable QMutex mutex_;
    qsizetype budget_;
    qsizetype bytes_ = 0;
    QHash<QString, Entry> entries_;
    std::list<QString> uses_;  // least recently used first
    GivenUp givenUp_;
};

// The process's cache of board art: decoded and fitted skins, their
// shadows and faded feet, board-sized frames. Its pictures come from the
// read-only assets and the theme's colours in the key, so every container
// shares them.
ArtCache& artCache();

// Widgets' whole looks kept as pictures (kept boxes and cards, Home's mode
// cards and avatar, the sign-in backdrop, ornate surfaces, covers). Apart
// from the board art: screen after screen adds looks, and a burst of them
// must not push out the boards a screen opened again would draw anew.
ArtCache& lookCache();

}  // namespace pelvaro
