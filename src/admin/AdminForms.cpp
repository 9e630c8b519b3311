/*
 * Each opener makes its form on the stack over parent; the form lasts only through its showForm
 * call.
 */
#include "AdminForms.h"

#include "FormFramework.h"
#include "UsersForm.h"
#include "WorkstationsForm.h"

void openUsersForm(QWidget *parent)
{
    UsersForm form(parent);
    showForm(&form, true, true);
}

void openWorkstationsForm(QWidget *parent)
{
    WorkstationsForm form(parent);
    showForm(&form, true, true);
}
