#pragma once

#include "shell/popups/popup_types.h"

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace pelvaro {

class AppRouter;

// Widest the designer sheet may be on a screen: min(0.96 x width, 780).
int designerSheetMaxWidth(int screenWidth);

// A modal bottom sheet as tall as its content, at most designerSheetMaxWidth
// wide, over a barrier of black at 0.35; completes when it closes.
QFuture<PopupResult> showOrnateDesignerSheet(QWidget* context, QWidget* content);
// The same with the content made inside the sheet, under `parent`: a large
// content built alone and then moved under the window resolves every
// control's style again.
QFuture<PopupResult> showOrnateDesignerSheet(QWidget* context, const std::function<QWidget*(QWidget* parent)>& makeContent);

// The page behind the designer's developer route: after its first frame it
// opens the sheet once; when the sheet closes it pops itself, or goes to "/"
// when it is the only page.
class DesignerSheetLauncher : public QWidget {
    Q_OBJECT
public:
    // `makeDesigner` builds the sheet's content under the parent it is given.
    DesignerSheetLauncher(AppRouter* router, std::function<QWidget*(QWidget* parent)> makeDesigner,
                          QWidget* parent = nullptr);
    bool opened() const { return opened_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<AppRouter> router_;
    std::function<QWidget*(QWidget* parent)> makeDesigner_;
    bool registered_ = false;
    bool opened_ = false;
};

// Draws an image as a nine-patch around a centre slice (the home box panel
// uses "images/boxbutton/box2.webp" with the slice (24, 24)-(76, 76)). The
// image loads in the background; one that arrives after the view is gone is dropped.
class BoxButtonImage : public QWidget {
    Q_OBJECT
public:
    BoxButtonImage(QString assetPath, QRect centreSlice, QWidget* parent = nullptr);
    bool loaded() const { return !image_.isNull(); }

signals:
    void imageLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString path_;
    QRect slice_;
    QImage image_;
};

}  // namespace pelvaro
