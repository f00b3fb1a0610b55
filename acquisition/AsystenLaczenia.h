#pragma once

#include "MarkPictures.h"
#include "PortList.h"

#include <QWidget>
#include <array>
#include <memory>

namespace Ui {
class TAsystentForm;
}
class DeviceLink;
class QLabel;
class UserDialogs;
struct SequenceTick;

/// The connection wizard: opens the port named in its list and shows, row by row with a
/// mark pending, done or failed, how the connection sequence identifies the instrument
/// and reads its parameters.
class TAsystentForm : public QWidget {
    Q_OBJECT

public:
    /// The port list shows the ports the enumerator finds, read again at every showing.
    TAsystentForm(DeviceLink &link, UserDialogs &dialogs, PortEnumerator ports = PortList::systemPorts,
                  QWidget *parent = nullptr);
    ~TAsystentForm() override;

    void BitBtn3Click(); ///< "Połącz"
    void BitBtn4Click(); ///< "Rozłącz"
    void BitBtn2Click(); ///< "Przerwij łączenie"
    void BitBtn1Click(); ///< "OK"
    void ShowResetDisplay();
    void ShowFailureDisplay();

    /// The step of the connection the window runs; WizardIdle while it runs none.
    int wizardStep() const;
    /// The port list starts at the port saved in the settings.
    void showSavedPort();
    /// The instrument was taken up again without the window: every step shows done.
    void showResumed();
    /// No port has been chosen yet: the list of ports waits for the user's choice.
    void askForPort();
    /// Fills the port list again from the enumerator ("odswiezPorty").
    void refreshPorts();
    /// Where the ports to list come from, from the next filling of the list on.
    void setPorts(PortEnumerator enumerate);
    /// A connection through this window has found the instrument during this run.
    bool hasConnected() const { return connectedOnce; }
    /// The name to remember for the port in use: the path typed for it, where it was opened by one.
    QString nameToKeep(const QString &inUse) const;

signals:
    /// "Połącz" has tried the port, 100 ms after the click.
    void openFinished(bool opened);
    /// The sequence found the instrument and adopted its values.
    void connected();
    /// "Połącz" was clicked: a connection by hand begins.
    void connectingBegun();

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// A row of the step list: its mark and its captions.
    struct Row {
        QLabel *mark;
        QLabel *label;
        QLabel *value = nullptr; ///< the port name or version beside the caption
    };

    Row &row(int imageNumber) { return rows[size_t(imageNumber - kFirstMark)]; }
    void setMark(int imageNumber, Mark mark);
    void reveal(int imageNumber, bool withLabel = true);
    void showMessage(const QString &text);
    void openPort();
    /// What a tick of the connection sequence did, as the rows and the progress show it.
    void showTick(const SequenceTick &tick);
    void showCompleted(int step);
    void showFinished();
    /// The port closed: the steps no longer stand, and "Połącz" may be clicked again.
    void showClosed();
    void setProgress(int value);
    void fillPortList();

    static constexpr int kFirstMark = 5;
    static constexpr int kLastMark = 23;

    std::unique_ptr<Ui::TAsystentForm> ui;
    DeviceLink &link;
    UserDialogs &dialogs;
    PortEnumerator ports;
    std::array<Row, kLastMark - kFirstMark + 1> rows;
    std::array<QPixmap, 4> marks;
    std::array<Mark, kLastMark - kFirstMark + 1> shownMarks{}; ///< what each row's mark shows
    bool connectedOnce = false;
    bool openDue = false; ///< "Połącz" waits its moment before the open
    QString typedName;    ///< what the last successful open was typed as
    QString openedName;   ///< the name it opened
    bool showsFailure = false;
};
