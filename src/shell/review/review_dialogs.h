#pragma once

// The three dialogs of the review prompt: the satisfaction question, the
// simulated store rating for a satisfied player and the suggestion form for an
// unsatisfied one. Neither the rating nor the suggestion leaves its dialog.

#include "shell/review/review_prompt_service.h"

#include <QFrame>
#include <QFuture>
#include <QVariant>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace pelvaro {

class ModalLayer;

// Black barriers: 55 % under the question and the form, 60 % under the rating.
inline constexpr double kReviewBarrierOpacity = 0.55;
inline constexpr double kRatingBarrierOpacity = 0.60;

class ReviewSurveyDialog : public QFrame {
    Q_OBJECT
public:
    explicit ReviewSurveyDialog(QWidget* parent = nullptr);
signals:
    void answered(pelvaro::ReviewSurveyResult result);
};

class ReviewRatingDialog : public QFrame {
    Q_OBJECT
public:
    explicit ReviewRatingDialog(QWidget* parent = nullptr);
    int rating() const { return rating_; }
    bool submitted() const { return submitted_; }
    void setRating(int rating);
    void submit();
signals:
    void closeRequested();

private:
    void refreshStars();
    void showThanksLine();
    int rating_ = 0;
    bool submitted_ = false;
    QList<QPushButton*> stars_;
    QPushButton* submit_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QLabel* thanksLine_ = nullptr;
};

class ReviewSuggestionDialog : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500;
    explicit ReviewSuggestionDialog(QWidget* parent = nullptr);
    bool submitted() const { return submitted_; }
    QPlainTextEdit* editor() const { return editor_; }
    // Switches to the thanks view when the trimmed text is not empty.
    void send();
signals:
    void closeRequested();

private:
    bool submitted_ = false;
    QPlainTextEdit* editor_ = nullptr;
    QStackedWidget* views_ = nullptr;
};

// None when closed without an answer (Escape).
QFuture<std::optional<ReviewSurveyResult>> showReviewSurveyDialog(QWidget* context);
// Each completes when its dialog has closed.
QFuture<QVariant> showReviewRatingDialog(QWidget* context);
QFuture<QVariant> showReviewSuggestionDialog(QWidget* context);

}  // namespace pelvaro
