#pragma once

// The viewers of a room: asked of the server once when the dialog opens.

#include "core/provider_container.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace pelvaro {

enum class ThemeToken;

using Json = nlohmann::ordered_json;

// "/api/spectator/room/" + the id as one percent-encoded path segment, so an
// id from the server cannot add segments or a query. None for an id that no
// encoding keeps a segment ("", ".", ".."; clients and servers resolve them as
// steps): such a room is never asked for.
std::optional<QString> spectatorsPath(const QString& roomId);

// What one viewer row shows.
struct SpectatorRow {
    QString title;                    // "username", else "Khách"
    QString subtitle;                 // "ELO: " + "elo" as sent, else 1000
    std::optional<QString> avatarUrl; // only a non-empty text
    bool operator==(const SpectatorRow&) const = default;
};
SpectatorRow spectatorRowOf(const Json& record);
// "Người xem (n)", with "-" while nothing is known.
QString spectatorsTitle(std::optional<int> count);

class SpectatorsPanel : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    explicit SpectatorsPanel(const QString& roomId, QWidget* parent = nullptr);

    QString roomId() const { return roomId_; }
    State state() const { return state_; }
    QList<SpectatorRow> rows() const { return rows_; }
    QString titleText() const;
    QString bodyText() const;  // the error or empty-list text shown, else empty
    bool spinnerShown() const;
    // The close button's action; the dialog's close unless replaced.
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    QSize sizeHint() const override;

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void showRows();
    void showMessage(const QString& text, ThemeToken ink);

    QString roomId_;
    State state_ = State::loading;
    QList<SpectatorRow> rows_;
    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    std::function<void()> onClose_;
};

// The dialog of a room's viewers: 85 % of the window wide, at most 70 % high,
// over a 50 % black barrier with a 200 ms transition, closed by a tap outside.
SpectatorsPanel* showSpectatorsDialog(QWidget* context, const QString& roomId);

}  // namespace pelvaro
