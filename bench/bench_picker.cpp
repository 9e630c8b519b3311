// The lookup picker over a large lookup table: opening it, filtering as the user types, and
// jumping to a code far down the list; then the sender/receiver picker (the record browser of
// correspondents) over as many correspondents: a search typed and Enter pressed. Every keystroke refills the
// grid before the next one is read, so the time of a keystroke is what the user waits. Run under
// scripts/test.sh's server or alone (SQLite only):  build/bin/bench_picker [rows]
#include "DataAccess.h"
#include "Grids.h"
#include "LookupModel.h"
#include "LookupPickerDialog.h"
#include "RecordBrowser.h"
#include "SearchIndex.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>

namespace {

const LookupSource Mozo{
    QStringLiteral("Ds_Mozo"), QStringLiteral("ID_D_Mozo"), QStringLiteral("Name_D_Mozo"), {}};

// Titles of two to four words; a share is typed with the Arabic forms of yeh and kaf.
QString title(QRandomGenerator &random)
{
    static const QStringList words = {
        QStringLiteral("نامه"),   QStringLiteral("کتاب"),     QStringLiteral("گزارش"),
        QStringLiteral("پرونده"), QStringLiteral("اداری"),    QStringLiteral("مالی"),
        QStringLiteral("فنی"),    QStringLiteral("کارگزینی"), QStringLiteral("قرارداد"),
        QStringLiteral("پیمان"),  QStringLiteral("شهری"),     QStringLiteral("تدارکات"),
        QStringLiteral("حقوقی"),  QStringLiteral("آموزش"),    QStringLiteral("ورزش"),
        QStringLiteral("بهداشت")};
    QString t;
    const int count = 2 + random.bounded(3);
    for (int i = 0; i < count; ++i)
        t += words.at(random.bounded(int(words.size()))) + QLatin1Char(' ');
    t += QString::number(random.bounded(100000));
    if (random.bounded(4) == 0)
        t.replace(QChar(0x06CC), QChar(0x064A)).replace(QChar(0x06A9), QChar(0x0643));
    return t;
}

void fill(int rows)
{
    QSqlDatabase db = SqlContext::main().database();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"));
    QRandomGenerator random(1405);
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        q.addBindValue(title(random));
        q.exec();
    }
    db.commit();
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

struct Times
{
    QList<double> ms;
    void add(const QElapsedTimer &t) { ms << double(t.nsecsElapsed()) / 1e6; }
    QString summary() const
    {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : sorted)
            sum += v;
        return QStringLiteral("mean %1 ms, median %2 ms, max %3 ms over %4")
            .arg(sum / sorted.size(), 0, 'f', 1)
            .arg(sorted.at(sorted.size() / 2), 0, 'f', 1)
            .arg(sorted.last(), 0, 'f', 1)
            .arg(sorted.size());
    }
};

void key(QWidget *w, const QString &text, Qt::Key k = Qt::Key_unknown)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Correspondents named as the letters' generator names them, with their search index.
void fillCorrespondents(int rows)
{
    QSqlDatabase db = SqlContext::main().database();
    for (const char *t : {"ZNoe", "Groh"})
        QSqlQuery(db).exec(QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, 'عادي')")
                               .arg(QLatin1String(t)));
    db.transaction();
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, Name_SZ, ID_D_ZNoe, ID_D_Groh, "
                       "BGN) VALUES (?, ?, ?, 1, 1, 1)"));
    QRandomGenerator random(1404);
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        q.addBindValue((i % 10 == 0 ? QStringLiteral("وزارت ") : QStringLiteral("شركت ")) + title(random));
        q.addBindValue(QStringLiteral("مدير ") + title(random));
        q.exec();
    }
    db.commit();
    ensureSearchIndexes(SqlContext::main());
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

// A search typed into the correspondents' browser in picker use and Enter pressed: the time
// until its first screen is painted.
void measureCorrespondentPicker(const QString &engine, int rows)
{
    fillCorrespondents(rows);
    Times open;
    Times search;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        RecordBrowser browser(3, true, false);
        browser.show();
        auto *grid = browser.findChild<QTableView *>(QStringLiteral("MSH"));
        grid->viewport()->repaint();
        open.add(t);
        auto *text = browser.findChild<QLineEdit *>(QStringLiteral("TxT_0"));
        // The title column (field 1), as a clerk looking for a sender chooses it.
        browser.findChild<QComboBox *>(QStringLiteral("Combox_0"))->setCurrentIndex(1);
        for (const QString &typed :
             {QStringLiteral("گزارش"), QStringLiteral("وزارت کتاب"), QStringLiteral("مالی 12"),
              QStringLiteral("ظظظ"), QStringLiteral("ه"), QStringLiteral("12")}) {
            text->setText(typed);
            QElapsedTimer s;
            s.start();
            browser.search(); // what Enter in the box runs
            grid->viewport()->repaint();
            if (run == 0)
                printf("  \"%s\": %d rows on screen\n", qPrintable(typed), loadedGridRows(grid));
            search.add(s);
        }
    }
    printf("%s, %d correspondents, the sender/receiver picker (browser of kind 3):\n", qPrintable(engine),
           rows);
    printf("  open (first screen):            %s\n", qPrintable(open.summary()));
    printf("  search typed, Enter:            %s\n", qPrintable(search.summary()));
    fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    initTestEnvironment();
    Session::fullRights = true;
    for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("psql")}) {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            printf("%s: skipped (%s)\n", qPrintable(engine), qPrintable(why));
            continue;
        }
        fill(rows);

        Times open;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            LookupPickerDialog picker(Mozo, QStringLiteral("موضوع"));
            picker.show();
            QApplication::processEvents();
            open.add(t);
        }

        LookupPickerDialog picker(Mozo, QStringLiteral("موضوع"));
        picker.show();
        QApplication::processEvents();
        // Words typed as a clerk types them, some on an Arabic keyboard, then erased.
        Times typing;
        Times erasing;
        for (const QString &typed :
             {QStringLiteral("کتاب"), QStringLiteral("كارگزيني"), QStringLiteral("مالی 12"),
              QStringLiteral("پیمان"), QStringLiteral("ظظظ"), QStringLiteral("ه")}) {
            for (const QChar c : typed) {
                QElapsedTimer t;
                t.start();
                key(picker.searchBox(), QString(c));
                typing.add(t);
            }
            for (qsizetype i = 0; i < typed.size(); ++i) {
                QElapsedTimer t;
                t.start();
                key(picker.searchBox(), QString(), Qt::Key_Backspace);
                erasing.add(t);
            }
        }

        // The whole table read and ordered, as the picker does once its window is up.
        Times hold;
        for (int i = 0; i < 3; ++i) {
            LookupModel model(Mozo);
            model.refill();
            QElapsedTimer t;
            t.start();
            model.holdWholeTable();
            hold.add(t);
        }

        // Codes typed on the grid, each far down the list.
        Times jumps;
        QRandomGenerator random(12);
        {
            LookupModel model(Mozo);
            model.refill();
            model.holdWholeTable();
            for (int i = 0; i < 10; ++i) {
                const QString code = QString::number(1 + random.bounded(rows));
                QElapsedTimer t;
                t.start();
                const int row = model.rowOfCode(code.toLongLong());
                jumps.add(t);
                if (row < 0)
                    printf("code %s not found\n", qPrintable(code));
            }
        }

        // Page by page, as a table too large to hold is read: the next page seeks on.
        Times scrolling;
        {
            LookupModel model(Mozo);
            model.refill();
            for (int i = 0; i < 10; ++i) {
                QElapsedTimer t;
                t.start();
                model.fetchMore({});
                scrolling.add(t);
            }
        }

        printf("%s, %d rows:\n", qPrintable(engine), rows);
        printf("  open the picker (first page, then the table held): %s\n", qPrintable(open.summary()));
        printf("  whole table read and ordered:   %s\n", qPrintable(hold.summary()));
        printf("  keystroke in the search box:    %s\n", qPrintable(typing.summary()));
        printf("  backspace in the search box:    %s\n", qPrintable(erasing.summary()));
        printf("  type-ahead to a far code:       %s\n", qPrintable(jumps.summary()));
        printf("  next page, page by page:        %s\n", qPrintable(scrolling.summary()));
        fflush(stdout);
        measureCorrespondentPicker(engine, rows);
        dropTestDatabase();
    }
    return 0;
}
