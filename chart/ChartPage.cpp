/*
 * Wires the chart tab's buttons, boxes and spin boxes to the measurement session, to a ChartPlot
 * that draws the session's chart data, and to a ChartExport that saves pictures and points. The
 * paging state lives in paging_, owned here and shared by reference with the plot. Every change to
 * it goes through ChartPaging calls that take the chart and the currently shown series, followed
 * by scheduleRedraw. The session's signals update the live readouts, drop the cursors when the
 * chart is cleared or replaced, and trigger redraws when points or notes arrive. Settings are
 * applied to, and read back from, the paging widgets, whose own signals then update the paging.
 */
#include "ChartPage.h"

#include "ChannelColours.h"
#include "ChartCursors.h"
#include "ChartExport.h"
#include "ChartPlot.h"
#include "Konfigliniform.h"
#include "MeasurementSession.h"
#include "NumberFormat.h"
#include "SettingsFile.h"
#include "WindowPlacement.h"
#include "ui_ChartPage.h"

#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include <algorithm>

ChartPage::ChartPage(UserDialogs &dialogs, TKonigLiniiForm &lines, MeasurementSession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ChartPage>()), dialogs(dialogs), lines(lines), session(session),
      chart(session.chart()),
      redrawTimer(new QTimer(this))
{
    ui->setupUi(this);
    // paging_ is declared before plot, so it is already constructed when its reference is handed
    // to the plot.
    plot = new ChartPlot(ui->Chart1, chart, paging_);
    exporter = new ChartExport(ui->Chart1, chart, dialogs, this);
    // Single-shot and started only when idle in scheduleRedraw, so a burst of points leads to one
    // redraw per 50 ms rather than one per point.
    redrawTimer->setSingleShot(true);
    redrawTimer->setInterval(50);
    connect(redrawTimer, &QTimer::timeout, plot, &ChartPlot::redraw);

    ui->SpeedButton15->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    ui->SpeedButton16->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    ui->SpeedButton19->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ui->SpeedButton17->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // When the theme has no such icon, the standard icon set just above is kept.
    ui->SpeedButton15->setIcon(QIcon::fromTheme(QStringLiteral("media-record"), ui->SpeedButton15->icon()));
    connect(ui->SpeedButton15, &QToolButton::clicked, this, &ChartPage::SpeedButton15Click);
    connect(ui->SpeedButton16, &QToolButton::clicked, this, &ChartPage::SpeedButton16Click);
    connect(ui->SpeedButton19, &QToolButton::clicked, this, &ChartPage::SpeedButton19Click);
    connect(ui->SpeedButton17, &QToolButton::clicked, this, &ChartPage::SpeedButton17Click);
    connect(ui->SpeedButton20, &QPushButton::clicked, this, &ChartPage::SpeedButton20Click);
    connect(plot, &ChartPlot::doubleClicked, this, &ChartPage::SpeedButton20Click);
    // Setting a box from code acts like a click: toggled runs the handler either way.
    connect(ui->CheckBox17, &QCheckBox::toggled, this, &ChartPage::CheckBox17Click);
    // CheckBox19 reruns the same handler, which re-applies paging from CheckBox17 and the spin box
    // and schedules a redraw.
    connect(ui->CheckBox19, &QCheckBox::toggled, this, &ChartPage::CheckBox17Click);
    connect(ui->CSpinEdit1, &QSpinBox::valueChanged, this, &ChartPage::CSpinEdit1Change);
    connect(ui->SpeedButton13, &QToolButton::clicked, this, &ChartPage::SpeedButton13Click);
    connect(ui->SpeedButton14, &QToolButton::clicked, this, &ChartPage::SpeedButton14Click);
    // Page 1 is the first: the previous-page arrow does nothing there, and the next-page arrow
    // does nothing on the last page counted for the series shown.
    connect(plot, &ChartPlot::previousPageClicked, this, [this] {
        if (paging_.page() > 1)
            selectPage(paging_.page() - 1);
    });
    connect(plot, &ChartPlot::nextPageClicked, this, [this] {
        if (paging_.page() < paging_.pageCount(chart, plot->shown()))
            selectPage(paging_.page() + 1);
    });
    // The page count depends on the shown series, so the current page is selected again for the
    // new set.
    connect(plot, &ChartPlot::shownChanged, this, [this] { selectPage(paging_.page()); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, &ChartPage::BitBtn2Click);
    connect(ui->CheckBoxFollow, &QCheckBox::toggled, this, &ChartPage::followChanged);
    connect(ui->SpinFollowSeconds, &QSpinBox::valueChanged, this, &ChartPage::followChanged);
    connect(ui->CheckBoxFit, &QCheckBox::toggled, plot, &ChartPlot::fitValues);
    connect(plot, &ChartPlot::valueFitEnded, this, [this] {
        // The blocker keeps the unchecking from reaching fitValues through toggled. The plot has
        // already turned fitting off itself.
        const QSignalBlocker quiet(ui->CheckBoxFit);
        ui->CheckBoxFit->setChecked(false);
    });
    connect(ui->BitBtn10, &QPushButton::clicked, exporter, &ChartExport::BitBtn10Click);
    connect(ui->BitBtn11, &QPushButton::clicked, exporter, &ChartExport::BitBtn11Click);
    connect(ui->BitBtn12, &QPushButton::clicked, exporter, &ChartExport::BitBtn12Click);
    // The mark is taken when the points are copied and handed to the session once they are
    // written. The session therefore hears of the state at copying time, not at writing time.
    connect(exporter, &ChartExport::pointsCopied, this, [this] { exportMark = this->session.chartMark(); });
    connect(exporter, &ChartExport::pointsWritten, this, [this] { this->session.chartExported(exportMark); });
    connect(exporter, &ChartExport::fileSaved, this, &ChartPage::fileSaved);
    connect(&session, &MeasurementSession::pointAppended, this, &ChartPage::scheduleRedraw);
    connect(&session, &MeasurementSession::sampleTaken, this, &ChartPage::showReadings);
    connect(&session, &MeasurementSession::liveEnded, this, &ChartPage::showNotLive);
    QLineEdit *fields[] = {ui->Edit22, ui->Edit26, ui->Edit27};
    for (int i = 0; i < 3; ++i) {
        QFont font(QStringLiteral("Verdana"));
        font.setBold(true);
        font.setPixelSize(16);
        fields[i]->setFont(font);
        QPalette palette = fields[i]->palette();
        palette.setColor(QPalette::Base, Qt::black);
        // Each readout gets its channel's colour from ChannelColours::sensor, in the same order as
        // the fields.
        palette.setColor(QPalette::Text, QColor(ChannelColours::sensor[i]));
        fields[i]->setPalette(palette);
        fields[i]->setAutoFillBackground(true);
    }
    connect(ui->CheckBoxStatistics, &QCheckBox::toggled, this, [this](bool on) { plot->cursors().showStatistics(on); });
    ui->ButtonNotes->setMenu(new QMenu(ui->ButtonNotes));
    connect(ui->ButtonNotes->menu(), &QMenu::aboutToShow, this, &ChartPage::fillNotesMenu);
    connect(plot, &ChartPlot::noteRequested, this, [this](double x) { addNote(x); });
    // At once, so that a picture taken right after shows the note.
    connect(&session, &MeasurementSession::noteAdded, plot, &ChartPlot::redraw);
    connect(&lines, &TKonigLiniiForm::outputLinesChanged, this, &ChartPage::updateReadoutFormat);
    // Sets the cursors' format once, before any output line has changed.
    updateReadoutFormat();
    // The points the cursors sat on are gone with the chart's.
    connect(&session, &MeasurementSession::chartCleared, this, [this] {
        plot->cursors().removeAll();
        // Selecting the current page again recomputes the paging for the emptied chart and
        // schedules a redraw.
        selectPage(paging_.page());
    });
    connect(&session, &MeasurementSession::runAdopted, this, [this] {
        plot->cursors().removeAll();
        selectPage(paging_.page());
    });
    // The paging starts reset, then as its box says.
    paging_.setPerPage(0, chart, plot->shown());
    CheckBox17Click();
}

ChartPage::~ChartPage() = default;

void ChartPage::showRate(const QString &rate)
{
    // Setting equal text would still repaint the label, so it is compared first.
    if (ui->Label52->text() != rate)
        ui->Label52->setText(rate);
}

void ChartPage::showReadings(const Sample &sample)
{
    QLineEdit *fields[] = {ui->Edit22, ui->Edit26, ui->Edit27};
    const std::array<bool, 3> &active = session.activeChannels();
    for (size_t i = 0; i < 3; ++i) {
        // An inactive channel keeps the last reading it showed; unchanged text repaints nothing.
        if (const QString text = ReadingText(sample.value[i]); active[i] && fields[i]->text() != text)
            fields[i]->setText(text);
    }
}

void ChartPage::showNotLive()
{
    for (QLineEdit *field : {ui->Edit22, ui->Edit26, ui->Edit27})
        field->setText(QStringLiteral("-------------"));
}

void ChartPage::scheduleRedraw()
{
    // A pending redraw already covers the new point. Restarting the timer instead could postpone
    // the redraw indefinitely while samples keep arriving faster than 50 ms.
    if (!redrawTimer->isActive())
        redrawTimer->start();
}

void ChartPage::SpeedButton15Click()
{
    session.record();
}

void ChartPage::SpeedButton16Click()
{
    session.pauseRecording();
}

void ChartPage::SpeedButton19Click()
{
    session.stopRecording();
}

void ChartPage::SpeedButton17Click()
{
    session.clearChart();
}

void ChartPage::SpeedButton20Click()
{
    plot->fullView();
}

void ChartPage::setInstrument(const QString &name)
{
    exporter->setInstrument(name);
}

void ChartPage::setDecimals(int decimals)
{
    decimals_ = decimals;
    updateReadoutFormat();
}

void ChartPage::updateReadoutFormat()
{
    plot->cursors().setFormat(
        {decimals_, {lines.height(0), lines.offset(0), lines.height(1), lines.offset(1)}});
}

void ChartPage::addNote(std::optional<double> x)
{
    // With no x given, the newest chart time is used. If there is none either, the chart has no
    // points, so the user is told and nothing is asked.
    if (!x)
        x = session.lastChartTime();
    if (!x) {
        dialogs.message(QStringLiteral("Notatkę można dodać do wykresu z pomiarami."));
        return;
    }
    const QLocale locale;
    const std::optional<QString> text =
        dialogs.textLine(QStringLiteral("Notatka"),
                         QStringLiteral("Notatka w chwili %1 s:").arg(locale.toString(*x, 'f', 3)),
                         MeasurementSession::NoteMaxLength);
    // A cancelled dialog does nothing. A refusal from the session is reported only when some
    // non-blank text was entered, so blank text is dropped silently.
    if (text && !session.addNote(*x, *text) && !text->trimmed().isEmpty())
        dialogs.message(QStringLiteral("Notatkę można dodać do wykresu z pomiarami."));
}

void ChartPage::fillNotesMenu()
{
    QMenu *menu = ui->ButtonNotes->menu();
    menu->clear();
    menu->addAction(QStringLiteral("Dodaj notatkę...\tCtrl+klik na wykresie"), this, [this] { addNote(); });
    // A copy, because it is sorted here. stable_sort keeps notes at equal times in their stored
    // order.
    std::vector<ChartNote> notes = chart.notes();
    if (notes.empty())
        return;
    menu->addSeparator();
    std::stable_sort(notes.begin(), notes.end(), [](const ChartNote &a, const ChartNote &b) { return a.x < b.x; });
    const QLocale locale;
    for (const ChartNote &note : notes) {
        QString when = locale.toString(note.x, 'f', 3) + QStringLiteral(" s");
        // When the run's UTC time is known, the label shows local day, month and time, with the
        // seconds in parentheses after them.
        if (const std::optional<qint64> utc = chart.utcAt(note.run, note.x))
            when = QDateTime::fromMSecsSinceEpoch(*utc).toLocalTime().toString(QStringLiteral("dd.MM hh:mm:ss")) +
                   QStringLiteral(" (") + when + QLatin1Char(')');
        // x is captured by value; the lambda outlives this loop's notes copy.
        const double x = note.x;
        menu->addAction(when + QStringLiteral("  ") + note.text, this, [this, x] { plot->centreOn(x); });
    }
}

void ChartPage::followChanged()
{
    // A checked box follows the spin box's last seconds; unchecking passes nullopt, which ends
    // following.
    plot->follow(ui->CheckBoxFollow->isChecked() ? std::optional<double>(ui->SpinFollowSeconds->value())
                                                 : std::nullopt);
}

void ChartPage::CheckBox17Click()
{
    // On, the spin box sets the points per page. Off, per-page 0 and page 1 reset the paging to
    // show everything.
    if (ui->CheckBox17->isChecked()) {
        paging_.setPerPage(ui->CSpinEdit1->value(), chart, plot->shown());
    } else {
        paging_.setPerPage(0, chart, plot->shown());
        paging_.selectPage(1, chart, plot->shown());
    }
    scheduleRedraw();
}

void ChartPage::CSpinEdit1Change()
{
    // Also while paging is off: the value switches it on in the chart.
    paging_.setPerPage(int16_t(ui->CSpinEdit1->value()), chart, plot->shown());
    scheduleRedraw();
}

void ChartPage::selectPage(int page)
{
    paging_.selectPage(page, chart, plot->shown());
    scheduleRedraw();
}

void ChartPage::SpeedButton13Click()
{
    selectPage(paging_.pageCount(chart, plot->shown()));
}

void ChartPage::SpeedButton14Click()
{
    selectPage(0);
}

void ChartPage::followLastPage()
{
    // Jumps only while recording with the follow box checked, and only when there is more than one
    // page to move between.
    if (session.recording() && ui->CheckBox19->isChecked() && paging_.pageCount(chart, plot->shown()) > 1)
        SpeedButton13Click();
}

void ChartPage::FormShow()
{
    // Reset first, then set as the box says, as in the constructor.
    paging_.setPerPage(0, chart, plot->shown());
    CheckBox17Click();
}

void ChartPage::resetPaging()
{
    // If the box was checked, this already runs CheckBox17Click. The reset below also covers a box
    // that was already unchecked and emits no toggled.
    ui->CheckBox17->setChecked(false);
    paging_.setPerPage(0, chart, plot->shown());
    paging_.selectPage(1, chart, plot->shown());
    scheduleRedraw();
}

void ChartPage::BitBtn2Click()
{
    // Centred on the main window only when hidden, so an open window keeps the place the user
    // moved it to.
    if (!lines.isVisible())
        centreOn(lines, *window());
    bringUp(lines);
}

void ChartPage::applySettings(const Settings &settings)
{
    // Each setting is optional, and a missing one leaves its widget as it is. Setting a widget
    // fires its signal, so the paging follows through the handlers.
    if (settings.paging.enabled)
        ui->CheckBox17->setChecked(*settings.paging.enabled);
    if (settings.paging.followLastPage)
        ui->CheckBox19->setChecked(*settings.paging.followLastPage);
    if (settings.paging.pointsPerPage)
        ui->CSpinEdit1->setValue(*settings.paging.pointsPerPage);
}

void ChartPage::storeSettings(Settings &settings) const
{
    // All three are always written, whether or not they were loaded.
    settings.paging.enabled = ui->CheckBox17->isChecked();
    settings.paging.followLastPage = ui->CheckBox19->isChecked();
    settings.paging.pointsPerPage = int16_t(ui->CSpinEdit1->value());
}
