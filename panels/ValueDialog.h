#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLineEdit;

/// A small window for entering one value: OK closes it once its check lets it (a value typed
/// but not entered is entered then, and one that is refused keeps the window open); Esc and the
/// frame's close button close it and enter nothing.
class ValueDialog : public QWidget {
    Q_OBJECT

public:
    /// Runs when OK is pressed; false keeps the window open.
    using OkCheck = std::function<bool()>;
    void setOkCheck(OkCheck check) { okCheck_ = std::move(check); }

    void BitBtn1Click();

protected:
    explicit ValueDialog(QWidget *parent);
    /// After the layout is set up: wires OK, makes the edit box wide enough for eight digits
    /// and fixes the window's width to its contents, at least its designed width, also when a
    /// caption changes later; the height stays as designed.
    void fitContents(QLineEdit *edit, QAbstractButton *ok);
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitSize();

    OkCheck okCheck_;
    QSize designed_;
};
