#pragma once

#include "shell/popups/notices.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace pelvaro {

struct ToastTiming {
    int fadeMs = 300;      // fade in and fade out
    int staggerMs = 100;   // between cards that arrive together
    int lifeMs = 4000;     // from a card's entrance to its fade-out
};

struct ToastLook {
    QColor main;    // border
    uint icon;      // Material code point
    QColor accent;  // icon
};
ToastLook toastLook(NoticeLevel level);

// One notice card: icon, title, message and a close control. Fades by itself.
class ToastCard : public QWidget {
    Q_OBJECT
public:
    ToastCard(const AppNotice& notice, QWidget* parent = nullptr);
    const AppNotice& notice() const { return notice_; }
    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);
    QRect closeRect() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void closeTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    AppNotice notice_;
    qreal opacity_ = 0;
};

// Pending notices as a column of cards near the bottom, the newest on top.
// Each card is tracked by its notice: a card that is already shown keeps its
// own clock when the list changes, and its timer and close control dismiss
// that notice, never whichever card sits at its old index.
class ToastStack : public QWidget {
    Q_OBJECT
public:
    explicit ToastStack(QWidget* parent = nullptr, ToastTiming timing = {});

    void setNotices(const QVector<AppNotice>& notices);
    // Cards from top (newest) to bottom (oldest).
    QList<ToastCard*> cards() const;
    ToastCard* cardFor(quint64 serial) const;
    // Fades the card out, then reports it dismissed.
    void dismiss(quint64 serial);
    // Lays the column out against the host's width and bottom edge.
    void placeIn(const QRect& hostRect);

signals:
    void dismissed(quint64 serial);

private:
    struct Slot {
        QPointer<ToastCard> card;
        QTimer* entrance = nullptr;
        QTimer* life = nullptr;
        QVariantAnimation* fade = nullptr;
        bool leaving = false;
    };
    void relayout();
    void fadeTo(Slot& slot, qreal target, std::function<void()> done);

    ToastTiming timing_;
    QVector<AppNotice> notices_;
    QHash<quint64, Slot> slots_;
    QRect host_;
};

// Lays the pending notices of the notice list over a host view and removes a
// notice when its card is dismissed.
class NoticePresenter : public QObject {
    Q_OBJECT
public:
    NoticePresenter(QWidget* host, std::shared_ptr<NoticeListNotifier> notices, ToastTiming timing = {});
    ~NoticePresenter() override;
    ToastStack* stack() const { return stack_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void place();
    QPointer<QWidget> host_;
    std::shared_ptr<NoticeListNotifier> notices_;
    QPointer<ToastStack> stack_;
};

}  // namespace pelvaro
