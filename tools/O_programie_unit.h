#pragma once

#include <QDir>
#include <QWidget>
#include <memory>

namespace Ui {
class TO_programieForm;
}

/// The about window: kept for the whole run, shown beside the main window without
/// blocking it. It says what the program is (version, build, libraries, the instrument it
/// serves) and where its files live.
class TO_programieForm : public QWidget {
    Q_OBJECT

public:
    /// `workFolder` holds config.ini, the journal and the kept runs.
    explicit TO_programieForm(const QString &workFolder = QDir::currentPath(), QWidget *parent = nullptr);
    ~TO_programieForm() override;

    /// Shows the window, or brings it forward when it is already shown.
    void showAbout();
    /// "OK": hides the window.
    void BitBtn1Click();

protected:
    /// Enter and Esc close it, as a dialog's would.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TO_programieForm> ui;
};
