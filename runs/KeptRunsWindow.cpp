/*
 * Builds the dialog listing kept runs as a flat multi-column tree, one item per run in the order
 * given, each keeping its file path as user data on the Start column. Items for unreadable files
 * or runs without measurements get no flags, so they can be neither opened nor selected. The
 * window only emits chosen and removalAsked; deleting files is left to the receiver, which then
 * calls forget to take the gone runs off the list.
 */
#include "KeptRunsWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The column order matches the header labels set in the constructor; ColumnCount is the number of
// columns.
enum Column { Start, End, Operator, Object, Points, Rows, Size, Remarks, ColumnCount };

const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

QString remarks(const KeptRun &run)
{
    // The first matching case wins: unreadable file, then empty run, then skipped damaged blocks,
    // then a short good length; for example goodLength 4096 of fileLength 5000 reports a damaged
    // end after byte 4096.
    if (!run.file.journal)
        return QStringLiteral("nieczytelny: %1").arg(run.file.reason);
    if (run.scan.summary.empty())
        return QStringLiteral("nie zawiera pomiarów");
    if (run.scan.damagedBlocks > 0)
        return QStringLiteral("uszkodzone bloki: %L1 (pominięte)").arg(run.scan.damagedBlocks);
    if (run.scan.goodLength < run.scan.fileLength)
        return QStringLiteral("uszkodzony koniec: odczytane zapisy do bajtu %L1").arg(run.scan.goodLength);
    return {};
}

QTreeWidgetItem *item(const KeptRun &run)
{
    auto *row = new QTreeWidgetItem;
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    if (run.file.journal) {
        const JournalSummary &summary = run.scan.summary;
        // The stored milliseconds are read back as UTC so they are formatted with no time-zone
        // shift.
        row->setText(Start, QDateTime::fromMSecsSinceEpoch(summary.startLocalMs, Qt::UTC).toString(DateTimeFormat));
        row->setText(Points, polish.toString(qulonglong(summary.chartPoints)));
        row->setText(Rows, polish.toString(qulonglong(summary.registerRows)));
        const RunDetails &details = run.scan.details;
        row->setText(Operator, details.operatorName);
        row->setText(Object, details.object);
        if (!details.comment.isEmpty())
            for (const int column : {Operator, Object})
                row->setToolTip(column, details.comment);
    } else {
        // An unreadable file shows its file name in the Start column in place of a date.
        row->setText(Start, QDir::toNativeSeparators(QFileInfo(run.file.path).fileName()));
    }
    row->setText(End, run.file.lastWritten.toString(DateTimeFormat));
    row->setText(Size, polish.formattedDataSize(run.file.size, 1, QLocale::DataSizeTraditionalFormat));
    row->setText(Remarks, remarks(run));
    for (const int right : {Points, Rows, Size})
        row->setTextAlignment(right, Qt::AlignRight | Qt::AlignVCenter);
    // Selection, opening and forget all find the file through this path, never through the shown
    // text.
    row->setData(Start, Qt::UserRole, run.file.path);
    row->setToolTip(Start, QDir::toNativeSeparators(run.file.path) +
                               (run.scan.details.comment.isEmpty() ? QString() : "\n" + run.scan.details.comment));
    // With no flags the item is neither enabled nor selectable, so Open stays disabled on it and
    // it cannot be picked for removal.
    if (!run.file.journal || run.scan.summary.empty())
        row->setFlags(Qt::NoItemFlags);
    return row;
}

} // namespace

KeptRunsWindow::KeptRunsWindow(const std::vector<KeptRun> &runs, QWidget *parent)
    : QDialog(parent), list_(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Otwórz zapisany przebieg"));
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({QStringLiteral("Początek"), QStringLiteral("Koniec"), QStringLiteral("Operator"),
                            QStringLiteral("Obiekt"), QStringLiteral("Punkty wykresu"), QStringLiteral("Wiersze tabeli"),
                            QStringLiteral("Rozmiar"), QStringLiteral("Uwagi")});
    list_->setRootIsDecorated(false);
    // Several runs can be selected at once for removal; opening uses only the current item.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    for (const KeptRun &run : runs)
        list_->addTopLevelItem(item(run));
    list_->header()->resizeSections(QHeaderView::ResizeToContents);
    list_->setMinimumSize(720, 260);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    open_ = buttons->button(QDialogButtonBox::Open);
    open_->setText(QStringLiteral("Otwórz"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    open_->setEnabled(false);
    remove_ = buttons->addButton(QStringLiteral("Usuń"), QDialogButtonBox::DestructiveRole);
    remove_->setEnabled(false);
    // Open follows the current item and Remove follows the selection, through two separate
    // signals.
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { open_->setEnabled(current && (current->flags() & Qt::ItemIsEnabled)); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!selectedPaths().isEmpty()); });
    connect(remove_, &QPushButton::clicked, this, [this] { emit removalAsked(selectedPaths()); });
    connect(list_, &QTreeWidget::itemActivated, this, &KeptRunsWindow::openChosen);
    // Disabled leading items are skipped; if no item is enabled, none becomes current and Open
    // stays disabled.
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->flags() & Qt::ItemIsEnabled) {
            list_->setCurrentItem(list_->topLevelItem(i)); // the newest run: Enter opens it
            break;
        }
    connect(buttons, &QDialogButtonBox::accepted, this, &KeptRunsWindow::openChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

QStringList KeptRunsWindow::selectedPaths() const
{
    QStringList paths;
    for (const QTreeWidgetItem *item : list_->selectedItems())
        paths << item->data(Start, Qt::UserRole).toString();
    return paths;
}

void KeptRunsWindow::forget(const QStringList &paths)
{
    // Walks backwards so that taking an item out does not shift the indexes still to be visited.
    for (int i = list_->topLevelItemCount() - 1; i >= 0; --i)
        if (paths.contains(list_->topLevelItem(i)->data(Start, Qt::UserRole).toString()))
            delete list_->takeTopLevelItem(i);
}

void KeptRunsWindow::openChosen()
{
    const QTreeWidgetItem *current = list_->currentItem();
    if (!current || !(current->flags() & Qt::ItemIsEnabled))
        return;
    // The dialog is accepted before chosen is emitted, so the receiver runs with the list already
    // closed.
    accept();
    emit chosen(current->data(Start, Qt::UserRole).toString());
}
