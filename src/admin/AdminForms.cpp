#include "AdminForms.h"

#include "FormFramework.h"
#include "frmSubsystem.h"
#include "frmTUser.h"

void openUsersForm(QWidget *parent)
{
    frmTUser form(parent);
    Mdl_Form_Show(&form, true, true);
}

void openSubsystemForm(QWidget *parent)
{
    frmSubsystem form(parent);
    Mdl_Form_Show(&form, true, true);
}
