#pragma once

// The Learn tab: the position-creation promo, the personal records card, the
// user's bookshelf and the library's five category shelves.

#include "core/provider_container.h"

#include <QWidget>

class QVBoxLayout;
class QScrollArea;

namespace pelvaro {

class LearnHeaderCard;

struct ShelfBook {
    qint64 id = 0;
    QString title;
    std::optional<QString> thumbUrl;
};

// "/book/xiangqi/collections/<id>?lang=vi&title=<title>&category=<key>".
QString shelfBookRoute(const ShelfBook& book, const QString& categoryKey);
// The narrow form: narrower than 600 and taller than wide.
bool learnNarrowForm(const QSize& window);

class LearnHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit LearnHubScreen(ProviderContainer& container, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* shelf(const QString& title, const QString& key, qint64 count, const QList<ShelfBook>& books);

    ProviderContainer& container_;
    LearnHeaderCard* header_;
    QScrollArea* scroll_;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool narrow_ = false;
};

}  // namespace pelvaro
