/*
 * Qt test cases for the TO_programieForm window. Each case builds a form, shows it and checks its
 * child widgets, found by object name, for fonts, layout, texts, closing by button or key, and
 * painting. The label helper finds a named label, and placeIn maps a child's rectangle into window
 * coordinates so that positions can be compared. showAbout is the call the tests use to raise the
 * form as a non-modal window.
 */
#include "O_programie_unit.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QtTest>

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void textsInTheirFontsAndColumns();
    void everyTextFits();
    void showsBesideAndComesForward();
    void okHides();
    void enterAndEscapeClose_data();
    void enterAndEscapeClose();
    void tellsWhatAndWhere();
    void drawnOnWhite();
};

namespace {

// Ends the whole run with qFatal instead of returning null, so a renamed label fails loudly rather
// than crashing at a later dereference.
QLabel *label(QWidget &window, const char *name)
{
    auto *found = window.findChild<QLabel *>(name);
    if (!found)
        qFatal("no label %s", name);
    return found;
}

QRect placeIn(QWidget &window, QWidget *child)
{
    // mapTo gives the child's top left corner in the window's coordinates, so labels nested in
    // different containers can be compared with each other and with the window's rect().
    return QRect(child->mapTo(&window, QPoint(0, 0)), child->size());
}

} // namespace

void AboutTest::textsInTheirFontsAndColumns()
{
    TO_programieForm about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.windowTitle(), QString("ARKONA"));
    QVERIFY(about.width() >= 478 && about.height() >= 183); // wider where its folders' names need it
    QVERIFY(about.windowFlags().testFlag(Qt::Tool));

    struct Expected {
        const char *name;
        int pixels;
        bool bold;
    };
    // Expected pixel size and weight for each label; only the program name and the author are
    // bold.
    const Expected texts[] = {{"LabelProgramName", 21, true}, {"LabelAuthor", 11, true}, {"LabelMaker", 21, false},
                              {"LabelAddress", 11, false},    {"LabelWeb1", 16, false},  {"LabelWeb2", 16, false},
                              {"LabelWeb3", 16, false},       {"LabelWeb4", 16, false}};
    for (const Expected &text : texts) {
        const QFont font = label(about, text.name)->font();
        QCOMPARE(font.pixelSize(), text.pixels);
        QCOMPARE(font.bold(), text.bold);
    }
    QCOMPARE(label(about, "LabelProgramName")->text(), QString("KX520S-PC"));
    QCOMPARE(label(about, "LabelAddress")->text().count('\n'), 3); // libraries, and three places

    const QRect name = placeIn(about, label(about, "LabelProgramName"));
    QVERIFY(name.left() < 20 && name.top() < 20);
    const QRect logo = placeIn(about, label(about, "Image1"));
    QVERIFY(!label(about, "Image1")->pixmap().isNull());
    for (const char *web : {"LabelWeb1", "LabelWeb2", "LabelWeb3", "LabelWeb4"}) {
        const QRect place = placeIn(about, label(about, web));
        // Each web label must lie wholly right of the author label and wholly left of the logo,
        // which puts it in a middle column.
        QVERIFY2(place.left() > placeIn(about, label(about, "LabelAuthor")).right(), web);
        QVERIFY2(place.right() < logo.left(), web);
    }
    const QRect ok = placeIn(about, about.findChild<QPushButton *>("BitBtn1"));
    // The button's right and bottom edges must lie within 30 pixels of the window's right and
    // bottom edges, which puts it in the bottom right corner.
    QVERIFY(ok.right() > about.width() - 30 && ok.bottom() > about.height() - 30);
    QCOMPARE(about.findChild<QPushButton *>("BitBtn1")->text(), QString("OK"));
}

void AboutTest::everyTextFits()
{
    TO_programieForm about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QRect window = about.rect();
    for (QLabel *text : about.findChildren<QLabel *>()) {
        // Comparing with sizeHint catches a label clipped by a fixed geometry; the contains check
        // catches one pushed past the window's edge.
        QVERIFY2(text->width() >= text->sizeHint().width(), qPrintable(text->objectName()));
        QVERIFY2(text->height() >= text->sizeHint().height(), qPrintable(text->objectName()));
        QVERIFY2(window.contains(placeIn(about, text)), qPrintable(text->objectName()));
    }
}

void AboutTest::showsBesideAndComesForward()
{
    QWidget main;
    main.resize(300, 200);
    main.show();
    TO_programieForm about;
    about.showAbout();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QVERIFY(!about.isModal());
    // The form loses focus here, and a second showAbout must then make it active again.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QVERIFY(about.isVisible()); // it stays open beside the main window
    about.showAbout();
    QVERIFY(QTest::qWaitForWindowActive(&about));
}

void AboutTest::okHides()
{
    TO_programieForm about;
    about.showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    // OK only hides the form, so the same object can be shown again by showAbout.
    about.showAbout();
    QVERIFY(about.isVisible());
}

void AboutTest::enterAndEscapeClose_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void AboutTest::enterAndEscapeClose()
{
    QFETCH(int, key);
    TO_programieForm about;
    about.showAbout();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    // The key goes to the focused widget when there is one, otherwise to the form, so Return,
    // keypad Enter and Escape arrive as a user would send them.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &about, Qt::Key(key));
    QVERIFY(!about.isVisible());
}

// The program, its version and build, the libraries it runs on, the instrument it serves and
// where its files are; no placeholder of a text still to be written.
void AboutTest::tellsWhatAndWhere()
{
    QTemporaryDir work;
    // Built with the temporary folder so that the folder paths expected in its texts can be
    // matched exactly; it is never shown because only the label texts are read.
    TO_programieForm about(work.path());
    QString all;
    for (QLabel *text : about.findChildren<QLabel *>())
        all += text->text() + u'\n';
    for (const QString &expected : {QStringLiteral("KX520S-PC"), QStringLiteral("wersja 1.0"),
                                    QStringLiteral("zbudowano 20"), QStringLiteral("Qt ") + qVersion(),
                                    QStringLiteral("QCustomPlot 2."), QStringLiteral("KX520S"), work.path(),
                                    QDir(work.path()).filePath("pomiary"), QStringLiteral("KX520S-PC.conf")})
        QVERIFY2(all.contains(expected), qPrintable(expected + " not in: " + all));
    // Any label containing either string fails the case, which then prints all the texts.
    for (const QString &placeholder : {QStringLiteral("["), QStringLiteral("example.")})
        QVERIFY2(!all.contains(placeholder), qPrintable(all));
}

void AboutTest::drawnOnWhite()
{
    TO_programieForm about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QImage picture = about.grab().toImage();
    // Both a corner pixel and the middle pixel of the top edge must be pure white.
    QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(picture.width() / 2, 2), QColor(Qt::white));
    const QRect logo = placeIn(about, label(about, "Image1"));
    int drawn = 0;
    for (int y = logo.top(); y <= logo.bottom(); ++y)
        for (int x = logo.left(); x <= logo.right(); ++x)
            drawn += picture.pixelColor(x, y) != QColor(Qt::white);
    // At least one twentieth of the logo's pixels must differ from white; for example, a 100 by 80
    // logo needs more than 400 non-white pixels.
    QVERIFY2(drawn > logo.width() * logo.height() / 20, "the logo is drawn");
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
