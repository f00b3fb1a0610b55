/*
 * Builds the about window once and keeps it for reuse. The constructor fills the labels from the
 * build macros, the Qt and plot library versions and the working, runs and settings paths. It then
 * paints the dial logo at the widget's pixel ratio and centres the window on its screen. showAbout
 * brings that same window forward, while OK, Enter and Esc only hide it, so its contents stay as
 * first built.
 */
#include "O_programie_unit.h"

#include "WindowPlacement.h"
#include "ui_O_programie_unit.h"

#include "UserSettings.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <qcustomplot.h>
#include <QPainter>
#include <QStyle>
#include <QtMath>

namespace {

/// The program's mark: a dial with its scale and a pointer, in the program's own blue.
QPixmap drawLogo(int side, qreal pixelRatio)
{
    // The pixmap is allocated in device pixels and then given the ratio, so drawing in logical
    // units of `side` stays sharp: side 64 at ratio 2 gives 128 by 128 pixels shown as 64.
    QPixmap logo(QSize(side, side) * pixelRatio);
    logo.setDevicePixelRatio(pixelRatio);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0, 84, 166);
    const QPointF centre(side / 2.0, side / 2.0);
    // Three units in from the edge keeps the 4-wide rim pen, half of which falls outside the
    // circle, inside the pixmap.
    const qreal radius = side / 2.0 - 3;
    painter.setPen(QPen(blue, 4));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, radius, radius);
    // The scale spans 270 degrees with its gap at the bottom, like the instrument's dials.
    painter.setPen(QPen(blue, 2));
    for (int tick = 0; tick <= 9; ++tick) {
        // Ten ticks 30 degrees apart run from 225 down to -45 degrees. The sine is negated because
        // screen y grows downward, and ticks 0, 3, 6 and 9 start nearer the centre, so they are
        // drawn longer.
        const qreal angle = qDegreesToRadians(225.0 - tick * 30.0);
        const QPointF direction(qCos(angle), -qSin(angle));
        const qreal inner = tick % 3 == 0 ? radius * 0.62 : radius * 0.72;
        painter.drawLine(centre + direction * inner, centre + direction * (radius * 0.84));
    }
    // 60 degrees puts the needle between the sixth and seventh ticks, which sit at 75 and 45
    // degrees.
    const qreal needleAngle = qDegreesToRadians(60.0);
    painter.setPen(QPen(QColor(255, 128, 0), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(qCos(needleAngle), -qSin(needleAngle)) * (radius * 0.7));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawEllipse(centre, radius * 0.1, radius * 0.1);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(int(side * 0.16));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(blue);
    painter.drawText(QRectF(0, side * 0.62, side, side * 0.25), Qt::AlignCenter, QStringLiteral("KX"));
    return logo;
}

} // namespace

TO_programieForm::TO_programieForm(const QString &workFolder, QWidget *parent)
    : QWidget(parent, Qt::Tool), ui(std::make_unique<Ui::TO_programieForm>())
{
    ui->setupUi(this);
    ui->LabelAuthor->setText(QStringLiteral("wersja %1, zbudowano %2").arg(QStringLiteral(KX_VERSION), QStringLiteral(KX_BUILD_DATE)));
    const auto native = [](const QString &path) { return QDir::toNativeSeparators(path); };
    ui->LabelAddress->setText(QStringLiteral("Qt %1, QCustomPlot %2\nfolder roboczy: %3\nprzebiegi odłożone: %4\n"
                                             "ustawienia: %5")
                                  .arg(QString::fromLatin1(qVersion()), QStringLiteral(QCUSTOMPLOT_VERSION_STR),
                                       native(workFolder), native(QDir(workFolder).filePath(QStringLiteral("pomiary"))),
                                       native(UserSettings().fileName())));
    resize(size().expandedTo(sizeHint())); // the folders' names may be long
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // The logo's side follows the label's minimum width from the form, so resizing that label in
    // the form resizes the drawing.
    ui->Image1->setPixmap(drawLogo(ui->Image1->minimumWidth(), devicePixelRatio()));
    ui->BitBtn1->setIcon(
        QIcon::fromTheme(QStringLiteral("dialog-ok"), style()->standardIcon(QStyle::SP_DialogOkButton)));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TO_programieForm::BitBtn1Click);
    centreOnScreen(*this);
}

TO_programieForm::~TO_programieForm() = default;

void TO_programieForm::showAbout()
{
    bringUp(*this, ui->BitBtn1);
}

void TO_programieForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Keys other than these go on to QWidget's handling.
        BitBtn1Click();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TO_programieForm::BitBtn1Click()
{
    hide();
}
