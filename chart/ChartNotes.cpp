/*
 * Draws each of the chart data's notes as a dotted vertical line with its text near the top of the
 * axis rect, on a buffered layer of its own. refresh compares the notes already drawn with the
 * data's current list. When the data only gained notes at the end, just the new ones are added;
 * otherwise every item is removed and all are drawn again. add and removeAll grow and clear
 * drawn_, lines_ and texts_ together, so index i in each belongs to the same note.
 */
#include "ChartNotes.h"

#include <qcustomplot.h>

#include <algorithm>

namespace {

const QString LayerName = QStringLiteral("notes");
const QColor NoteColour(255, 215, 0);

} // namespace

ChartNotes::ChartNotes(QCustomPlot *plot, const ChartData &data) : plot_(plot), data_(data)
{
    // Over the lines, under the axes, the legend and the cursors.
    plot->addLayer(LayerName, plot->layer(QStringLiteral("axes")), QCustomPlot::limBelow);
    // Buffered, so that refresh can replot the notes' layer alone without repainting the graphs.
    plot->layer(LayerName)->setMode(QCPLayer::lmBuffered);
}

void ChartNotes::refresh()
{
    const std::vector<ChartNote> &notes = data_.notes();
    // grown holds when the drawn notes are a prefix of the data's. For example, with 2 drawn and 3
    // in the data whose first 2 compare equal, only the third is added.
    const bool grown = drawn_.size() <= notes.size() && std::equal(drawn_.begin(), drawn_.end(), notes.begin());
    if (grown && drawn_.size() == notes.size())
        return;
    if (!grown)
        removeAll();
    for (std::size_t i = drawn_.size(); i < notes.size(); ++i)
        add(notes[i]);
    plot_->layer(LayerName)->replot();
}

void ChartNotes::add(const ChartNote &note)
{
    auto *line = new QCPItemStraightLine(plot_);
    line->setLayer(LayerName);
    line->setPen(QPen(NoteColour, 1, Qt::DotLine));
    // Both points share the note's x, so the straight line is vertical and spans the whole height.
    // The y values 0 and 1 only give it a direction.
    line->point1->setCoords(note.x, 0);
    line->point2->setCoords(note.x, 1);
    auto *text = new QCPItemText(plot_);
    text->setLayer(LayerName);
    text->setText(note.text);
    text->setColor(NoteColour);
    text->setBrush(QColor(0, 0, 0, 160));
    text->setPadding(QMargins(3, 1, 3, 1));
    text->position->setTypeX(QCPItemPosition::ptPlotCoords);
    // A ratio of the axis rect, so the text keeps its height on screen while the value axis zooms.
    // The nth note drawn (from 0) sits at 0.06 + 0.05 × (n mod 8): the eighth at 0.41, and the
    // ninth back at 0.06.
    text->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    // Below the cursors' marks, and each note a line lower than the one before, so that notes
    // close in time stay readable.
    text->position->setCoords(note.x, 0.06 + 0.05 * double(drawn_.size() % 8));
    text->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    drawn_.push_back(note);
    lines_.push_back(line);
    texts_.push_back(text);
}

void ChartNotes::removeAll()
{
    for (QCPItemStraightLine *line : lines_)
        plot_->removeItem(line);
    for (QCPItemText *text : texts_)
        plot_->removeItem(text);
    lines_.clear();
    texts_.clear();
    drawn_.clear();
}
