/*
 * Hosts the register table page. It passes the user's column choices and auto-registration to the
 * measurement session, and shows the session's rows through a model that holds only a window of
 * rows, scrolled by a separate bar. It saves the table in the background and can append each new
 * row to a live file that is flushed every second. rowRegistered drives both following the newest
 * row and the live file, while registerCleared and runAdopted reset the model. A save works on a
 * copy of the rows and a register mark taken together.
 */
#include "RegisterPage.h"

#include "LiveRegisterFile.h"

#include "BackgroundJob.h"
#include "JobProgress.h"
#include "LiveRegisterFile.h"
#include "MeasurementSession.h"
#include "RegisterCellDelegate.h"
#include "RegisterSave.h"
#include "RegisterTableModel.h"
#include "SettingsFile.h"
#include "UserDialogs.h"

#include "ui_RegisterPage.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <limits>

namespace {

constexpr int kColumnWidth = 82;
constexpr int kRowHeight = 20;
// Description and pattern pairs; filter index n picks items 2n and 2n+1.
const QString kSaveFilter = QStringLiteral("Text|*.txt|Excel|*.xls|Excel 2007 i nowsze|*.xlsx");

FileDialogRequest saveDialogRequest()
{
    FileDialogRequest request;
    request.filter = kSaveFilter;
    // No default suffix: a name typed without one takes the extension of the chosen filter.
    request.overwritePrompt = true;
    return request;
}

// The "description|pattern" pair of the filter the user picked.
QString filterPair(int index)
{
    // Index 1 gives "Excel|*.xls": split items 2 and 3 joined again; an index past the end gives
    // an empty string.
    return kSaveFilter.split(QLatin1Char('|')).mid(2 * index, 2).join(QLatin1Char('|'));
}

void setFrom(QCheckBox *box, const std::optional<bool> &value)
{
    // An unset optional leaves the box as it is, so settings without that field keep the current
    // state.
    if (value)
        box->setChecked(*value);
}

} // namespace

RegisterPage::RegisterPage(UserDialogs &dialogs, MeasurementSession &session,
                           std::function<RegisterFileInfo()> fileInfo, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RegisterPage>()), dialogs(dialogs), session(session),
      fileInfo(std::move(fileInfo)), model(new RegisterTableModel(session.rows(), this)),
      SaveDialog4(RememberedFileDialog::Save, saveDialogRequest()), liveTimer_(new QTimer(this)),
      followTimer(new QTimer(this)), saveJob(new BackgroundJob(this))
{
    // The progress display follows saveJob and is owned by this page as its parent.
    new JobProgress(*saveJob, QStringLiteral("Zapisywanie tabeli rejestracji pomiarów..."), this);
    ui->setupUi(this);
    // A single-shot 50 ms timer throttles following the newest row; followPending records a row
    // that arrived during the wait.
    followTimer->setSingleShot(true);
    followTimer->setInterval(50);
    connect(followTimer, &QTimer::timeout, this, [this] {
        if (followPending)
            followLastRow();
    });
    QTableView *grid = ui->StringGrid1;
    grid->setModel(model);
    grid->setItemDelegate(new RegisterCellDelegate(grid));
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setHighlightSections(false);
    QHeaderView *rows = grid->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The view holds only the window of rows it shows; the page's own bar scrolls the window
    // over all of them.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport filter catches resizes and wheel turns, and the grid filter catches key
    // presses; see eventFilter.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    // The bar's value is the model's first shown row.
    connect(ui->StringGrid1Rows, &QScrollBar::valueChanged, model, &RegisterTableModel::scrollTo);
    // Sized once now, then again on every viewport resize.
    fitRowWindow();

    connect(ui->BitBtn5, &QPushButton::clicked, this, &RegisterPage::BitBtn5Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &RegisterPage::BitBtn1Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &RegisterPage::BitBtn4Click);
    connect(ui->BitBtn6, &QPushButton::clicked, this, &RegisterPage::Button1Click);
    // toggled, not clicked: a box set from code or from the settings runs its handler too.
    connect(ui->CheckBox16, &QCheckBox::toggled, this, &RegisterPage::CheckBox16Click);
    connect(ui->CheckBox12, &QCheckBox::toggled, this, &RegisterPage::CheckBox12Click);
    // Any box change resends the whole choice and the auto-registration state to the session.
    for (QCheckBox *box : {ui->CheckBox16, ui->CheckBox4, ui->CheckBox5, ui->CheckBox6, ui->CheckBox10, ui->CheckBox20,
                           ui->CheckBox7, ui->CheckBox8, ui->CheckBox9, ui->CheckBox11})
        connect(box, &QCheckBox::toggled, this, &RegisterPage::passChoice);
    connect(&session, &MeasurementSession::rowRegistered, this, &RegisterPage::showLastRow);
    // The row's number is its index in the session's rows, read after it was added, so the last
    // index.
    connect(&session, &MeasurementSession::rowRegistered, this, [this](const RegisterRow &row) {
        if (live_)
            live_->add(this->session.rows().size() - 1, row);
    });
    connect(ui->CheckBoxLiveFile, &QCheckBox::toggled, this, &RegisterPage::liveFileToggled);
    // Ticks once a second while the live file is on; it is started and stopped in liveFileToggled.
    liveTimer_->setInterval(1000);
    connect(liveTimer_, &QTimer::timeout, this, &RegisterPage::flushLiveFile);
    connect(&session, &MeasurementSession::registerCleared, this, &RegisterPage::showAllRows);
    connect(&session, &MeasurementSession::runAdopted, this, &RegisterPage::showAllRows);
    connect(saveJob, &BackgroundJob::finished, this, [this](const Outcome &result) {
        // A save the user stopped left the old file as it was: nothing to tell.
        saveFinished(result.ok, result.cancelled ? QString() : result.reason);
    });
    // Run once so the button state, colouring and session choice match the boxes as the form set
    // them, since no toggled signal has fired yet.
    CheckBox16Click();
    CheckBox12Click();
    passChoice();
}

RegisterPage::~RegisterPage()
{
    flushLiveFile(); // the last second's rows
}

void RegisterPage::writeTitles()
{
    model->showTitles();
}

void RegisterPage::applySettings(const Settings &settings)
{
    const Settings::Registration &r = settings.registration;
    // A box whose value changes fires toggled, so the session and the button state follow without
    // further calls.
    setFrom(ui->CheckBox16, r.autoRegister);
    setFrom(ui->CheckBox4, r.channel[0]);
    setFrom(ui->CheckBox5, r.channel[1]);
    setFrom(ui->CheckBox6, r.channel[2]);
    setFrom(ui->CheckBox10, r.pk1);
    setFrom(ui->CheckBox20, r.pk2);
    setFrom(ui->CheckBox7, r.date);
    setFrom(ui->CheckBox8, r.timeOfDay);
    setFrom(ui->CheckBox9, r.measurementTime);
    setFrom(ui->CheckBox11, r.index);
    setFrom(ui->CheckBox12, r.colour);
}

void RegisterPage::storeSettings(Settings &settings) const
{
    Settings::Registration &r = settings.registration;
    // Writes every field, unlike applySettings, which skips unset ones.
    r.autoRegister = ui->CheckBox16->isChecked();
    r.channel = {ui->CheckBox4->isChecked(), ui->CheckBox5->isChecked(), ui->CheckBox6->isChecked()};
    r.pk1 = ui->CheckBox10->isChecked();
    r.pk2 = ui->CheckBox20->isChecked();
    r.date = ui->CheckBox7->isChecked();
    r.timeOfDay = ui->CheckBox8->isChecked();
    r.measurementTime = ui->CheckBox9->isChecked();
    r.index = ui->CheckBox11->isChecked();
    r.colour = ui->CheckBox12->isChecked();
}

void RegisterPage::passChoice()
{
    // Built afresh from all boxes each time, whichever box changed.
    RegisterChoice c;
    c.sampleNumber = ui->CheckBox11->isChecked();
    c.date = ui->CheckBox7->isChecked();
    c.time = ui->CheckBox8->isChecked();
    c.measTime = ui->CheckBox9->isChecked();
    c.channel = {ui->CheckBox4->isChecked(), ui->CheckBox5->isChecked(), ui->CheckBox6->isChecked()};
    c.pk1 = ui->CheckBox10->isChecked();
    c.pk2 = ui->CheckBox20->isChecked();
    session.setRegisterChoice(c);
    session.setAutoRegister(ui->CheckBox16->isChecked());
}

int RegisterPage::indexColumnWidth() const
{
    // Base width is 60 px, plus 50 px for each of the date and the time shown.
    const int stamps = int(ui->CheckBox7->isChecked()) + int(ui->CheckBox8->isChecked());
    // The widths hold indexes of up to six digits; a longer run widens the column by the
    // digits that would otherwise be cut.
    const int digits = int(QString::number(std::max<qint64>(0, session.rows().size() - 1)).size());
    // Example: with 1,234,567 rows the last index has seven digits, so the column grows by one '8'
    // of width. With six or fewer digits beyondSix is negative and clamped to 0.
    const QFontMetrics metrics = ui->StringGrid1->fontMetrics();
    const int beyondSix = metrics.horizontalAdvance(QString(digits, QLatin1Char('8'))) -
                          metrics.horizontalAdvance(QStringLiteral("888888"));
    return 60 + 50 * stamps + std::max(0, beyondSix);
}

void RegisterPage::BitBtn5Click()
{
    // Enabled only while auto-registration is off (see CheckBox16Click).
    session.registerReading();
}

void RegisterPage::showLastRow()
{
    // The model learns of the new rows first, so the width and scroll range below are computed
    // with them.
    model->catchUp();
    if (const int width = indexColumnWidth(); ui->StringGrid1->columnWidth(IndexColumn) != width)
        ui->StringGrid1->setColumnWidth(IndexColumn, width);
    // The newest row becomes the last one visible: at once, then at most every 50 ms, since
    // with every sample registered, following each row would lay the view out hundreds of
    // times a second.
    if (followTimer->isActive()) {
        followPending = true;
        return;
    }
    followLastRow();
}

void RegisterPage::followLastRow()
{
    // The flag is cleared before the timer restarts; its expiry follows again only if another row
    // came meanwhile.
    followPending = false;
    updateRowScroll();
    // Moving to the maximum puts the newest row at the window's bottom; this setValue is not
    // blocked, so valueChanged reaches model->scrollTo.
    ui->StringGrid1Rows->setValue(ui->StringGrid1Rows->maximum());
    followTimer->start();
}

void RegisterPage::showAllRows()
{
    // Rebuilds the model from the session's rows, then follows the end.
    model->reset();
    showLastRow();
}

void RegisterPage::fitRowWindow()
{
    // Read before the window size changes, so a resize keeps the newest row in view when it was
    // shown.
    const bool newestShown = model->firstRow() == model->lastFirstRow();
    // Rows that fit: a 205 px viewport holds 205 / 20 = 10 rows, and at least 1 even when
    // collapsed.
    model->setWindowRows(std::max(1, ui->StringGrid1->viewport()->height() / kRowHeight));
    if (newestShown)
        model->scrollTo(model->lastFirstRow());
    updateRowScroll();
}

void RegisterPage::updateRowScroll()
{
    QScrollBar *bar = ui->StringGrid1Rows;
    // Blocked so that setting the range and value does not echo back into model->scrollTo.
    const QSignalBlocker quiet(bar);
    // A bar counts in int: 2^31 rows of 32 bytes would not fit in memory anyway.
    bar->setRange(0, int(std::min<qint64>(model->lastFirstRow(), std::numeric_limits<int>::max())));
    // The page step equals the rows the window shows, so PageDown moves one full window.
    bar->setPageStep(model->rowCount());
    bar->setValue(int(std::min<qint64>(model->firstRow(), std::numeric_limits<int>::max())));
}

bool RegisterPage::eventFilter(QObject *watched, QEvent *event)
{
    QTableView *grid = ui->StringGrid1;
    QScrollBar *bar = ui->StringGrid1Rows;
    // A resize refits the window and still reaches the viewport, since false is returned below.
    if (watched == grid->viewport() && event->type() == QEvent::Resize) {
        fitRowWindow();
    } else if (watched == grid->viewport() && event->type() == QEvent::Wheel &&
               static_cast<QWheelEvent *>(event)->angleDelta().y() != 0) {
        // Vertical wheel turns go to the page's bar, because the view has no vertical scrolling of
        // its own; horizontal turns pass to the view.
        QCoreApplication::sendEvent(bar, event);
        return true;
    } else if (watched == grid && event->type() == QEvent::KeyPress) {
        // Past the window's edge the keys move the window, the current cell staying at the edge.
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int row = grid->currentIndex().row();
        // Up on the top row or Down on the bottom row scrolls one row; inside the window the
        // arrows move the cell as usual.
        if (key == Qt::Key_Up && row <= 0)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (key == Qt::Key_Down && row >= model->rowCount() - 1)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else if (key == Qt::Key_PageUp)
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        else if (key == Qt::Key_PageDown)
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else
            return false;
        // Handled keys are consumed, so the view does not also move the current cell.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RegisterPage::setAutoRegister(bool on)
{
    // Goes through toggled, so BitBtn5 and the session follow.
    ui->CheckBox16->setChecked(on);
}

bool RegisterPage::autoRegister() const
{
    return ui->CheckBox16->isChecked();
}

void RegisterPage::CheckBox16Click()
{
    // Manual registering is allowed only when automatic registering is off.
    ui->BitBtn5->setEnabled(!ui->CheckBox16->isChecked());
}

void RegisterPage::CheckBox12Click()
{
    model->setColoured(ui->CheckBox12->isChecked());
}

void RegisterPage::Button1Click()
{
    if (dialogs.confirm(QStringLiteral("Czyszczenie tabeli rejestracji pomiarów...\nCzy jesteś pewien?"))) {
        session.clearRegister();
    }
}

void RegisterPage::BitBtn1Click()
{
    // The chosen filter index is kept for later BitBtn4 saves, which reuse the dialog's remembered
    // name.
    const std::optional<ChosenFile> chosen = SaveDialog4.execute(dialogs);
    if (!chosen)
        return;
    chosenFilter = chosen->filterIndex;
    // BitBtn4 saves again to the same name without the dialog, once a name has been chosen.
    ui->BitBtn4->setEnabled(true);
    BitBtn4Click();
}

bool RegisterPage::saving() const
{
    return saveJob->running();
}

void RegisterPage::BitBtn4Click()
{
    // A second save while one runs is ignored.
    if (saving())
        return;
    RegisterFileInfo info = fileInfo();
    // An invalid time from the supplier is replaced by the current time.
    if (!info.now.isValid())
        info.now = QDateTime::currentDateTime();
    // The table as it is now: rows registered meanwhile go on growing the session's store.
    const RegisterStore rows = session.rows();
    // Taken at the same moment as the copy, and passed to registerSaved only when the save
    // succeeds.
    saveMark = session.registerMark();
    const QString name = SaveDialog4.fileName();
    const QString filter = filterPair(chosenFilter);
    // The path the save resolves to from the name and filter, kept for fileSaved.
    savePath = registerSaveTarget(name, filter).path;
    for (QWidget *button : {ui->BitBtn1, ui->BitBtn4, ui->BitBtn6})
        button->setEnabled(false);
    // The lambda captures copies, so the background work uses none of the page's or the session's
    // members.
    saveJob->start(
        [rows, name, filter, info](const Progress &report) { return saveRegister(name, filter, rows, info, report); });
}

void RegisterPage::saveFinished(bool ok, const QString &message)
{
    // The buttons come back whether the save worked, failed or was cancelled.
    for (QWidget *button : {ui->BitBtn1, ui->BitBtn4, ui->BitBtn6})
        button->setEnabled(true);
    if (ok) {
        session.registerSaved(saveMark);
        emit fileSaved(savePath);
    } else if (!message.isEmpty())
        dialogs.message(message);
}

QString RegisterPage::liveFile() const
{
    // Empty when no live file is open; with daily files it is the latest row's file.
    return live_ ? live_->currentPath() : QString();
}

void RegisterPage::liveFileToggled(bool on)
{
    // Switching off flushes once more; rows still waiting are reported with the last failure
    // reason, then discarded with the file object.
    if (!on) {
        flushLiveFile();
        if (live_ && live_->waitingRows() > 0)
            dialogs.message(QStringLiteral("Wierszy niezapisanych w pliku „%1”: %2 (%3). Pozostają w tabeli "
                                           "rejestracji; zapisz ją przyciskiem „Zapisz Jako...”.")
                                .arg(QDir::toNativeSeparators(live_->currentPath()))
                                .arg(live_->waitingRows())
                                .arg(liveProblem_));
        live_.reset();
        liveTimer_->stop();
        liveProblem_.clear();
        return;
    }
    FileDialogRequest request;
    request.filter = QStringLiteral("CSV|*.csv|Text|*.txt");
    request.defaultSuffix = QStringLiteral("csv");
    request.overwritePrompt = false; // rows are added to a file already there
    const std::optional<ChosenFile> chosen = dialogs.saveFile(request);
    // The dialog was cancelled: the box is unchecked with signals blocked, so this handler does
    // not run again for the off state.
    if (!chosen) {
        const QSignalBlocker quiet(ui->CheckBoxLiveFile);
        ui->CheckBoxLiveFile->setChecked(false);
        return;
    }
    // Uses the default CSV format. The daily box is read only here, so a later change takes effect
    // after the file is switched off and on.
    live_ = std::make_unique<LiveRegisterFile>(chosen->path, ui->CheckBoxLiveDaily->isChecked());
    liveTimer_->start();
}

// Also called when the file is switched off and on destruction.
void RegisterPage::flushLiveFile()
{
    // Sampling goes on whatever the file does: the reason shows in the status line and the rows
    // wait for the next second.
    if (live_)
        liveProblem_ = live_->flush();
}
