#pragma once

#include "core/enums.h"
#include "core/provider_container.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QWidget;

namespace pelvaro {

PELVARO_ENUM(NoticeLevel, info, success, warning, error)
PELVARO_ENUM(NoticeSurface, snackbar)

// A short non-blocking notice; made only with create().
struct AppNotice {
    QString id;  // titleKey "_" messageKey "_" level name
    NoticeLevel level = NoticeLevel::info;
    QString titleKey;
    QString messageKey;
    NoticeSurface surface = NoticeSurface::snackbar;
    bool deduplicate = false;
    int dedupWindowMs = 3000;
    // The card's fill when set (snack bars of a fixed colour); else the style's.
    QColor fill;
    // How long the card stays shown; 0: the presenter's default.
    int lifeMs = 0;
    // Tells apart two notices with the same id in the pending list.
    quint64 serial = 0;

    static AppNotice create(NoticeLevel level, const QString& messageKey, const QString& titleKey,
                            bool deduplicate = false);
    // "AppNotice(id: …, level: NoticeLevel.…, titleKey: …, surface: NoticeSurface.snackbar)"
    QString toString() const;
    bool operator==(const AppNotice& other) const { return id == other.id; }
};

// The pending notices, oldest first. A de-duplicated notice is dropped when
// the same id was accepted less than 3 s before.
class NoticeListNotifier : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit NoticeListNotifier(Clock clock = {}, QObject* parent = nullptr);

    const QVector<AppNotice>& notices() const { return notices_; }
    // Whether it was accepted.
    bool add(AppNotice notice);
    // Out-of-range indexes change nothing.
    void dismiss(int index);
    void removeAt(int index) { dismiss(index); }
    // Removes the pending notice with this serial, if it is still there.
    void dismissSerial(quint64 serial);
    int lastShownCount() const { return int(lastShown_.size()); }

signals:
    void changed(const QVector<pelvaro::AppNotice>& notices);

private:
    void publish(QVector<AppNotice> next);
    Clock clock_;
    QVector<AppNotice> notices_;
    QHash<QString, QDateTime> lastShown_;
    quint64 nextSerial_ = 1;
};

inline const Provider<NoticeListNotifier> noticeListProvider{
    "noticeListProvider", [](Ref&) { return std::make_shared<NoticeListNotifier>(); }};

// Adding notices from anywhere; failures are swallowed (the notice is lost).
namespace NoticeList {
void add(ProviderContainer* container, const AppNotice& notice);
void addError(ProviderContainer* container, const QString& messageKey, const QString& titleKey);
void addWarning(ProviderContainer* container);
}  // namespace NoticeList

// The title a notice card shows: fixed Vietnamese titles for the four notice keys.
QString noticeCardTitle(const QString& titleKey);

}  // namespace pelvaro
