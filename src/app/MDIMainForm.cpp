/*
 * A minimal main window whose only content is the program title, centred in a label at twice the
 * default font size.
 */
#include "MDIMainForm.h"

#include "Globals.h"

#include <QLabel>

MDIMainForm::MDIMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIMainForm"));
    // The " - " and the company name are added only when a company name is set.
    setWindowTitle(Company_Name.isEmpty() ? Program_Title : Program_Title + QStringLiteral(" - ") + Company_Name);
    auto *label = new QLabel(Program_Title, this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(f.pointSize() * 2);
    label->setFont(f);
    setCentralWidget(label);
    resize(900, 600);
}
