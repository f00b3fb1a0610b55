/*
 * A connection wizard window that opens the serial port typed or chosen in its list and then
 * mirrors the link's Connecting sequence as rows of marks and captions. "Połącz" schedules
 * openPort 100 ms later; a successful open hands over to link.identifyInstrument, and from then on
 * each sequenceTicked signal reaches showTick, which reveals rows and moves marks from pending to
 * done. Aborting, a failed open and the port closing all end in the reset or failure display. The
 * openDue flag and showsFailure are the state shared between these paths.
 */
#include "AsystenLaczenia.h"

#include "DeviceLink.h"
#include "UserDialogs.h"
#include "ui_AsystenLaczenia.h"

#include "PortFailureText.h"
#include "WindowPlacement.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <utility>

TAsystentForm::TAsystentForm(DeviceLink &link, UserDialogs &dialogs, PortEnumerator ports, QWidget *parent)
    : QWidget(parent, Qt::Tool), ui(std::make_unique<Ui::TAsystentForm>()), link(link), dialogs(dialogs),
      ports(std::move(ports))
{
    ui->setupUi(this);
    // Row i of this table serves image number i + 5, so the first entry is row 5 and the last is
    // row 23, matching kFirstMark and kLastMark. The three-element rows also carry a value label
    // (port name, hardware version, software version).
    rows = {{{ui->Image5, ui->Label1},
             {ui->Image6, ui->Label2, ui->Label3},
             {ui->Image7, ui->Label4},
             {ui->Image8, ui->Label5},
             {ui->Image9, ui->Label6},
             {ui->Image10, ui->Label7},
             {ui->Image11, ui->Label9, ui->Label10},
             {ui->Image12, ui->Label11, ui->Label12},
             {ui->Image13, ui->Label13},
             {ui->Image14, ui->Label14},
             {ui->Image15, ui->Label15},
             {ui->Image16, ui->Label16},
             {ui->Image17, ui->Label17},
             {ui->Image18, ui->Label18},
             {ui->Image19, ui->Label19},
             {ui->Image20, ui->Label20},
             {ui->Image21, ui->Label21},
             {ui->Image22, ui->Label22},
             {ui->Image23, ui->Label23}}};
    centreOnScreen(*this);
    // One picture per Mark kind, 0 to 3, kept in marks for setMark and also shown once in Image1
    // to Image4.
    QLabel *templates[] = {ui->Image1, ui->Image2, ui->Image3, ui->Image4};
    for (int kind = 0; kind < 4; ++kind) {
        marks[size_t(kind)] = markPicture(Mark(kind));
        templates[kind]->setPixmap(marks[size_t(kind)]);
    }
    fillPortList();
    // Descriptions and typed paths are longer than the box: the open list shows them whole.
    ui->ComboBox1->view()->setMinimumWidth(ui->ComboBox1->fontMetrics().averageCharWidth() * 60);
    ui->odswiezPorty->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    connect(ui->odswiezPorty, &QToolButton::clicked, this, &TAsystentForm::refreshPorts);
    // An editable list copies the chosen line into its edit box: the bare name goes there,
    // and so into Label3, portName and config.ini.
    connect(ui->ComboBox1, &QComboBox::activated, this,
            [this](int index) { ui->ComboBox1->setEditText(ui->ComboBox1->itemData(index).toString()); });
    ui->BitBtn2->raise(); // lies over the other buttons while shown

    connect(ui->BitBtn3, &QPushButton::clicked, this, &TAsystentForm::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &TAsystentForm::BitBtn4Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TAsystentForm::BitBtn2Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TAsystentForm::BitBtn1Click);
    // Ticks of other sequences also arrive on this signal; only the Connecting sequence moves
    // these rows.
    connect(&link, &DeviceLink::sequenceTicked, this, [this](DeviceLink::Sequence owner, const SequenceTick &tick) {
        if (owner == DeviceLink::Sequence::Connecting)
            showTick(tick);
    });
    showSavedPort();
    connect(&link, &DeviceLink::closed, this, &TAsystentForm::showClosed);
}

void TAsystentForm::showSavedPort()
{
    ui->ComboBox1->setCurrentText(link.connection().portName());
}

TAsystentForm::~TAsystentForm() = default;

void TAsystentForm::showEvent(QShowEvent *event)
{
    // An adapter plugged in since the last opening appears without a restart.
    fillPortList();
    QWidget::showEvent(event);
}

void TAsystentForm::refreshPorts()
{
    fillPortList();
}

void TAsystentForm::setPorts(PortEnumerator enumerate)
{
    ports = std::move(enumerate);
    fillPortList();
}

void TAsystentForm::askForPort()
{
    ui->wskazowka->setText(QStringLiteral("Wybierz port przyrządu z listy i naciśnij „Połącz”."));
    ui->wskazowka->show();
}

QString TAsystentForm::nameToKeep(const QString &inUse) const
{
    // Gives back the typed path only for the port it resolved to. For example, if typedName is
    // what was typed and openedName is the name targetOf resolved it to, passing that resolved
    // name returns the typed path; any other name comes back as it was.
    return !typedName.isEmpty() && inUse == openedName ? typedName : inUse;
}

void TAsystentForm::fillPortList()
{
    // clear() would otherwise wipe the user's typed or chosen text, so it is saved first and put
    // back afterwards.
    const QString chosen = ui->ComboBox1->currentText();
    ui->ComboBox1->clear();
    for (const PortEntry &entry : PortList::wizardEntries(ports))
        ui->ComboBox1->addItem(entry.displayText, entry.name);
    ui->ComboBox1->setEditText(chosen);
}

void TAsystentForm::setMark(int imageNumber, Mark kind)
{
    row(imageNumber).mark->setPixmap(marks[size_t(kind)]);
    // shownMarks records the kind, since a QLabel pixmap cannot be read back as a Mark;
    // BitBtn2Click relies on it to find the pending rows.
    shownMarks[size_t(imageNumber - kFirstMark)] = kind;
}

void TAsystentForm::reveal(int imageNumber, bool withLabel)
{
    Row &r = row(imageNumber);
    r.mark->show();
    if (withLabel)
        r.label->show();
}

void TAsystentForm::setProgress(int value)
{
    // Tick progress is step + 10 and can pass the bar's maximum; it is held at the maximum
    // instead.
    ui->ProgressBar1->setValue(std::min(value, ui->ProgressBar1->maximum()));
}

void TAsystentForm::showMessage(const QString &text)
{
    // A tick that falls while our own box is open must not run a step.
    link.holdSequence(true);
    dialogs.message(text);
    link.holdSequence(false);
}

void TAsystentForm::ShowResetDisplay()
{
    showsFailure = false;
    // Hides every row, including its value label, and puts all marks back to pending, so a new
    // attempt starts from an empty list.
    for (int image = kFirstMark; image <= kLastMark; ++image) {
        Row &r = row(image);
        r.label->hide();
        if (r.value)
            r.value->hide();
        r.mark->hide();
        setMark(image, Mark::Pending);
    }
}

void TAsystentForm::ShowFailureDisplay()
{
    showsFailure = true;
    for (int image = kFirstMark; image <= kLastMark; ++image) {
        Row &r = row(image);
        // A row still hidden was never reached, so it shows as failed; rows already shown keep
        // whatever mark they had.
        if (r.mark->isHidden())
            setMark(image, Mark::Failed);
        r.mark->show();
        r.label->show();
        if (r.value)
            r.value->show();
    }
    ui->BitBtn3->setEnabled(true);
    ui->BitBtn4->setEnabled(false);
}

void TAsystentForm::BitBtn3Click()
{
    emit connectingBegun();
    ui->wskazowka->hide();
    ui->BitBtn2->show();
    ui->BitBtn3->setEnabled(false);
    ui->BitBtn4->setEnabled(true);
    link.beginConnecting();
    ShowResetDisplay();
    setProgress(0);
    // Row 5 is the port row; its value label, Label3, shows the name the port will be opened
    // under.
    reveal(5);
    setMark(5, Mark::Done);
    ui->Label2->show();
    ui->Label3->setText(ui->ComboBox1->currentText());
    ui->Label3->show();
    setMark(5, Mark::Pending);
    // The rows stay readable for a moment before the port is tried; the window keeps
    // painting meanwhile.
    openDue = true;
    QTimer::singleShot(100, this, &TAsystentForm::openPort);
}

void TAsystentForm::openPort()
{
    // The abort button and showClosed clear openDue, so a timer that fires after either of them
    // does nothing.
    if (!std::exchange(openDue, false))
        return; // aborted while waiting
    setMark(6, Mark::Pending);
    reveal(6, false);
    const QString typed = ui->ComboBox1->currentText();
    // A name that targetOf refuses is never passed to link.open; the refusal is reported as a
    // failed opening, and the typed name is still stored on the link.
    const PortList::PortTarget target = PortList::targetOf(typed);
    const bool refused = target.refusal.reason != OpenFailureReason::None;
    if (refused)
        link.setPortName(typed); // as a failed open keeps the name it was given
    const PortOpening opening = refused ? PortOpening::failed(target.refusal) : link.open(target.name, 57600, true);
    if (!opening.ok) {
        showMessage(opening.message(PortFailureText::headline(opening.failure)));
        setMark(5, Mark::Failed);
        ShowFailureDisplay();
        // The failure display enables "Połącz" and disables "Rozłącz"; the reset that follows
        // hides the rows again but leaves those buttons as they are.
        ShowResetDisplay();
        emit openFinished(false);
        return;
    }
    // Both names are stored only after a successful open, so nameToKeep keeps answering for the
    // last port that actually opened.
    typedName = typed;
    openedName = target.name;
    setMark(5, Mark::Done);
    reveal(7);
    setMark(7, Mark::Done);
    setMark(6, Mark::Done);
    setMark(8, Mark::Pending);
    setMark(9, Mark::Pending);
    ui->BitBtn3->setEnabled(false);
    ui->BitBtn4->setEnabled(true);
    // From here on the rows move only through showTick, as the link reports the sequence's steps.
    link.identifyInstrument();
    setProgress(10);
    emit openFinished(true);
}

void TAsystentForm::BitBtn4Click()
{
    ui->BitBtn3->setEnabled(true);
    ui->BitBtn4->setEnabled(false);
    link.disconnectInstrument();
}

void TAsystentForm::BitBtn2Click()
{
    openDue = false;
    // The step under way did not happen either; the steps done stay done.
    for (int image = kFirstMark; image <= kLastMark; ++image)
        if (!row(image).mark->isHidden() && shownMarks[size_t(image - kFirstMark)] == Mark::Pending)
            setMark(image, Mark::Failed);
    link.abortSequence(DeviceLink::Sequence::Connecting);
    setProgress(0);
    link.disconnectInstrument();
    ShowFailureDisplay();
    ui->BitBtn2->hide();
}

void TAsystentForm::BitBtn1Click()
{
    close();
}

int TAsystentForm::wizardStep() const
{
    return link.sequenceStep(DeviceLink::Sequence::Connecting);
}

void TAsystentForm::showTick(const SequenceTick &tick)
{
    // Before WizardIdentify the bar stays at 0; after that a step s shows s + 10, which continues
    // from the 10 set in openPort.
    setProgress(tick.step < WizardIdentify ? 0 : tick.step + 10);
    if (tick.completedStep)
        showCompleted(tick.completedStep);
    if (tick.showFailure)
        ShowFailureDisplay();
}

void TAsystentForm::showCompleted(int step)
{
    const DeviceState &device = link.device();
    switch (step) {
    // Row 10 appears without its caption; step 2 shows the caption later with row(10).label.
    case WizardIdentify:
        reveal(8);
        reveal(10, false);
        for (int mark : {8, 9, 10})
            setMark(mark, Mark::Pending);
        break;
    case 2:
        reveal(9);
        setMark(9, Mark::Done);
        setMark(10, Mark::Done);
        row(10).label->show();
        setMark(11, Mark::Pending);
        reveal(11);
        ui->Label10->show();
        if (device.deviceType != DeviceKX520S)
            showMessage(QStringLiteral("Podłączone urządzenie nie zostało rozpoznane jako KX520S!\nProgram będzie "
                                       "kontynuował pracę, ale nie gwarantuje poprawnego działania."));
        break;
    case 3:
        setMark(11, Mark::Done);
        ui->Label10->setText(versionText(device.hwVersion));
        setMark(12, Mark::Pending);
        reveal(12);
        break;
    case 4:
        setMark(12, Mark::Done);
        setMark(8, Mark::Done);
        ui->Label12->setText(versionText(device.swVersion));
        ui->Label12->show();
        setMark(13, Mark::Pending);
        setMark(14, Mark::Pending);
        reveal(13);
        reveal(14);
        break;
    case WizardFinish:
        showFinished();
        break;
    default:
        // Steps 5 to 12 each tick off their row and open the next one.
        if (step >= 5 && step <= 12) {
            // Step s finishes row s + 9 and opens row s + 10. For example, step 5 marks row 14
            // done and shows row 15 as pending, and step 12 marks row 21 done and opens row 22,
            // which showFinished then marks done.
            setMark(step + 9, Mark::Done);
            setMark(step + 10, Mark::Pending);
            reveal(step + 10);
        }
        break;
    }
}

void TAsystentForm::showClosed()
{
    if (openDue)
        return; // the port closed on the way to the connection asked for, which shows its own rows
    // The port closed while the sequence was still running, so the sequence is stopped and the
    // rows reached so far stay on screen.
    if (wizardStep() != WizardIdle) { // lost while connecting: the failure shows where it stopped
        link.abortSequence(DeviceLink::Sequence::Connecting);
        setProgress(0);
        ShowFailureDisplay();
        ui->BitBtn2->hide();
        return;
    }
    // A failure already on screen is kept, so the user can still see where it stopped.
    if (showsFailure) // where the connection failed stays readable
        return;
    ShowResetDisplay();
    setProgress(0);
    ui->BitBtn3->setEnabled(true);
    ui->BitBtn4->setEnabled(false);
}

void TAsystentForm::showResumed()
{
    showsFailure = false;
    for (int image = kFirstMark; image <= kLastMark; ++image) {
        Row &r = row(image);
        // Every row is marked done and shown, since the link already holds the instrument's port
        // and versions.
        setMark(image, Mark::Done);
        r.mark->show();
        r.label->show();
        if (r.value)
            r.value->show();
    }
    const DeviceState &device = link.device();
    showSavedPort(); // it may have come back under a new name
    ui->Label3->setText(link.connection().portName());
    ui->Label10->setText(versionText(device.hwVersion));
    ui->Label12->setText(versionText(device.swVersion));
    ui->BitBtn2->hide();
    ui->BitBtn3->setEnabled(false);
    ui->BitBtn4->setEnabled(true);
}

void TAsystentForm::showFinished()
{
    showsFailure = false;
    connectedOnce = true;
    // Row 13, left pending since step 4, is closed here together with rows 22 and 23.
    for (int mark : {22, 13, 23}) {
        setMark(mark, Mark::Done);
        row(mark).mark->show();
    }
    ui->Label23->show();
    setProgress(0);
    ui->BitBtn2->hide();
    ui->BitBtn3->setEnabled(false);
    ui->BitBtn4->setEnabled(true);
    emit connected();
}
