/*
 * Drives windows the way a clerk would and keeps modal windows from waiting for a person:
 * ModalScript queues answers in ModalSeam in opening order, and both leftovers and seam problems
 * become failures of the running test.
 */
#include "WidgetTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

void initWidgetTestEnvironment()
{
    initTestEnvironment();
    reportModalProblemsAsFailures();
}

void reportModalProblemsAsFailures()
{
    // The failure points at this file and line, not at the test.
    ModalSeam::setProblemReporter(
        [](const QString &problem) { QTest::qFail(qPrintable(problem), __FILE__, __LINE__); });
}

ModalScript::~ModalScript()
{
    const QStringList left = ModalSeam::pending();
    ModalSeam::clear();
    // The queue is emptied in every case; a test that has already failed gets no second failure
    // for its leftovers.
    if (!left.isEmpty() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("queued for modal windows that never opened: ") +
                                left.join(QStringLiteral(", "))),
                     __FILE__, __LINE__);
}

ModalScript &ModalScript::answer(int answer)
{
    ModalSeam::pushNextAnswer(answer);
    return *this;
}

ModalScript &ModalScript::fileName(const QString &path)
{
    ModalSeam::pushNextFileName(path);
    return *this;
}

ModalScript &ModalScript::text(const QString &text)
{
    ModalSeam::pushNextText(text);
    return *this;
}

bool showActive(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void pressEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

void clickButton(QWidget *form, const char *name)
{
    auto *b = child<QAbstractButton>(form, name);
    // QVERIFY2 returns only from this helper, so the caller carries on after a failure unless it
    // checks QTest::currentTestFailed.
    QVERIFY2(b && b->isEnabled(), name);
    b->click();
}

QLineEdit *textBoxAt(QWidget *form, int index)
{
    return form->findChild<QLineEdit *>(QStringLiteral("TxT_%1").arg(index));
}

void fillTextBoxes(QWidget *form, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        QLineEdit *box = textBoxAt(form, i);
        // As above, a missing box ends only this helper, and the boxes before it stay filled.
        QVERIFY2(box, qPrintable(QStringLiteral("TxT_%1").arg(i)));
        box->setFocus();
        box->clear();
        typeText(box, texts.at(i));
    }
}
