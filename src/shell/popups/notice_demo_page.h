#pragma once

#include <QWidget>

namespace pelvaro {

class ProviderContainer;

// Developer page: every notice kind and every popup type in both styles, one tap each.
class NoticeDemoPage : public QWidget {
    Q_OBJECT
public:
    NoticeDemoPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProviderContainer& container_;
};

}  // namespace pelvaro
