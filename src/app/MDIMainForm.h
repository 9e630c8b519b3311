#pragma once
// The program's main window: a backdrop from which every other window opens.

#include <QMainWindow>

class MDIMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit MDIMainForm(QWidget *parent = nullptr);
};
